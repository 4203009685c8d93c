#include "model/LedgerFile.h"

#include "core/Config.h"
#include "model/ModelLog.h"
#include "storage/SafeFile.h"
#include "storage/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace halvrick {

namespace {

// A dangling symlink still occupies the name.
bool occupied(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Moves the name itself, whatever it is (a FIFO, a link to a device), and never over an existing target;
// never copies, as QFile::rename may.
bool renameWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // Not every file system knows RENAME_NOREPLACE.
    return errno == EINVAL && !occupied(to) && ::rename(source.constData(), target.constData()) == 0;
}

// Far more than one launch a day could ever need; bounds the search when every name is taken.
constexpr int maxAsideCounter = 1000;

// Tries `put` on "<base>", then "<base>-2" and so on, skipping names already taken: the name it
// succeeded on, or none once it failed on a name that is still free.
std::optional<QString> onFreeName(const QString& base, const std::function<bool(const QString&)>& put) {
    for (int counter = 1; counter <= maxAsideCounter; ++counter) {
        const QString target = counter == 1 ? base : base + "-" + QString::number(counter);
        if (occupied(target)) {
            continue;
        }
        if (put(target)) {
            return target;
        }
        if (!occupied(target)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QString errorText(int error) {
    return QString::fromStdString(std::error_code(error, std::generic_category()).message());
}

// Removes the name itself: a link goes, never what it points to. Why it stays, when it does.
std::optional<QString> removeName(const QString& path) {
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT) {
        return std::nullopt;
    }
    return errorText(errno);
}

// A regular file, through a link too: what a reset empties. Anything else by the ledger's name is left to
// the load, which moves it aside, and so to the reset as one of the copies.
bool isRegularFile(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

QByteArray encoded(const json::Json& value) {
    return QByteArray::fromStdString(value.dump(-1, ' ', false, json::Json::error_handler_t::replace));
}

// A copy a ledger kept beside itself, by the name keepCopy or moveAside gave it: "<name>.<kind>-<day key>",
// then "-<counter>" from 2 on when that name was taken.
struct CopyName {
    QString kind;
    // Year, month, day and counter, to order copies by.
    std::array<qlonglong, 4> order;
};

// What `fileName` is beside the ledger named `ledgerName`; nothing for a name the ledger never gives, so
// that the bound and Reset never touch a file of the user's that only starts alike.
std::optional<CopyName> copyName(QStringView ledgerName, QStringView fileName) {
    static const QRegularExpression pattern(QStringLiteral(
        "^\\.(pruned|original|unreadable)-(\\d{4,9})-(\\d\\d)-(\\d\\d)(?:-([2-9]|[1-9]\\d{1,8}))?$"));
    if (!fileName.startsWith(ledgerName)) {
        return std::nullopt;
    }
    const QRegularExpressionMatch match = pattern.match(fileName.mid(ledgerName.size()));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return CopyName{match.captured(1),
                    {match.captured(2).toLongLong(), match.captured(3).toLongLong(),
                     match.captured(4).toLongLong(),
                     match.hasCaptured(5) ? match.captured(5).toLongLong() : 1}};
}

bool isPrunedCopy(QStringView ledgerName, QStringView fileName) {
    const auto name = copyName(ledgerName, fileName);
    return name && name->kind == QLatin1String("pruned");
}

// Whether Reset removes `fileName` beside the ledger named `ledgerName`: one of its copies, or what a write
// of the ledger or of a copy that was cut short left (a temporary younger than the start-up sweep's age
// may still hold the old days).
bool isResetName(QStringView ledgerName, QStringView fileName) {
    const std::string name = fileName.toUtf8().toStdString();
    if (const auto target = SafeFile::temporaryTarget(name)) {
        const QString written = QString::fromUtf8(target->data(), qsizetype(target->size()));
        return written == ledgerName || copyName(ledgerName, written);
    }
    return copyName(ledgerName, fileName).has_value();
}

// The entries beside `path` whose names `matches` takes, as paths, in name order; a folder is none (a
// link to one is).
QStringList entriesBeside(const QString& path, const std::function<bool(QStringView, QStringView)>& matches) {
    const QFileInfo file(path);
    const QString ledgerName = file.fileName();
    QStringList entries;
    const QFileInfoList infos = file.dir().entryInfoList(
        {ledgerName + ".*"}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
        QDir::Name);
    for (const QFileInfo& entry : infos) {
        if ((entry.isSymLink() || !entry.isDir()) && matches(ledgerName, entry.fileName())) {
            entries.append(path + entry.fileName().mid(ledgerName.size()));
        }
    }
    return entries;
}

} // namespace

LedgerFile::LedgerFile(QString path, const json::Json& emptied)
    : path_(std::move(path)), emptied_(encoded(emptied)) {}

std::optional<QString> LedgerFile::applicationSupportFolder() {
    const auto base = XdgPaths::dataHome();
    if (!base) {
        return std::nullopt;
    }
    return *base + "/Halvrick";
}

bool LedgerFile::isSaveDue(std::optional<MonotonicTime> lastSave, MonotonicTime now) {
    if (!lastSave || now < *lastSave) {
        return true;
    }
    return std::chrono::duration<double>(now - *lastSave).count() >= Config::ledgerSaveInterval;
}

double LedgerFile::retryDelay(int failures) {
    double delay = Config::ledgerSaveInterval;
    for (int failure = 1; failure < failures && delay < Config::longestSaveRetry; ++failure) {
        delay *= 2;
    }
    return std::min(delay, Config::longestSaveRetry);
}

bool LedgerFile::isRetryDue(MonotonicTime lastFailure, int failures, MonotonicTime now) {
    return now < lastFailure ||
           std::chrono::duration<double>(now - lastFailure).count() >= retryDelay(failures);
}

std::optional<LedgerFile::ResetNote> LedgerFile::noteReset(const QStringList& paths) {
    return ResetNote::write(paths);
}

LedgerFile::LoadResult LedgerFile::load(const std::function<void(const json::Json&)>& decode,
                                        const std::string& dayKey) {
    resets_ = ResetNote::naming(path_);
    if (!resets_.empty()) {
        if (const auto stayed = dropResetCopies()) {
            qCWarning(modelLog).noquote() << "Resetting" << ModelLog::escaped(path_)
                                          << "left what Reset removes in place:" << *stayed;
        }
        if (isRegularFile(path_)) {
            qCDebug(modelLog).noquote() << "A reset cut short empties" << ModelLog::escaped(path_);
            return LoadResult::emptied;
        }
    } else {
        boundPrunedCopies(std::nullopt);
    }
    const SafeFile::ReadResult file = SafeFile::read(path_);
    if (file.status == SafeFile::ReadResult::Status::missing) {
        return LoadResult::missing;
    }
    if (file.status == SafeFile::ReadResult::Status::read) {
        try {
            decode(json::parse(
                std::string_view(file.bytes.constData(), static_cast<std::size_t>(file.bytes.size()))));
            return LoadResult::loaded;
        } catch (const std::exception& e) {
            // Moved aside below: broken or not, the bytes are the user's history.
            qCDebug(modelLog).noquote()
                << ModelLog::escaped(path_)
                << "does not decode:" << ModelLog::escaped(QString::fromUtf8(e.what()));
        }
    }
    pendingAside_ = dayKey;
    moveAside();
    return LoadResult::unreadable;
}

bool LedgerFile::moveAside() {
    if (!occupied(path_)) {
        // Gone meanwhile: nothing is left to protect.
        pendingAside_.reset();
        return true;
    }
    const QString base = path_ + ".unreadable-" + QString::fromStdString(*pendingAside_);
    setAsidePath_ =
        onFreeName(base, [this](const QString& target) { return renameWithoutReplacing(path_, target); });
    if (!setAsidePath_) {
        return false;
    }
    qCWarning(modelLog).noquote() << "Could not read" << ModelLog::escaped(path_) << "and moved it aside to"
                                  << ModelLog::escaped(*setAsidePath_);
    pendingAside_.reset();
    return true;
}

void LedgerFile::keepOriginal(const std::string& dayKey) {
    pendingOriginal_ = dayKey;
    writeOriginal();
}

bool LedgerFile::writeOriginal() {
    if (!keepCopy("original", pendingOriginal_, originalPath_)) {
        return false;
    }
    if (originalPath_) {
        qCWarning(modelLog).noquote()
            << "Mended figures out of range in" << ModelLog::escaped(path_)
            << "and kept the file as it was read as" << ModelLog::escaped(*originalPath_);
    }
    return true;
}

void LedgerFile::keepPruned(const std::string& dayKey) {
    // A copy still to be written holds what this prune removed too.
    if (!pendingPruned_) {
        pendingPruned_ = dayKey;
    }
}

bool LedgerFile::writePruned() {
    std::optional<QString> kept;
    if (!keepCopy("pruned", pendingPruned_, kept)) {
        return false;
    }
    if (kept) {
        qCWarning(modelLog).noquote()
            << "A prune removed months of" << ModelLog::escaped(path_)
            << "at once and the file as it was is kept as" << ModelLog::escaped(*kept);
        boundPrunedCopies(*kept);
    }
    return true;
}

void LedgerFile::boundPrunedCopies(const std::optional<QString>& kept) {
    const QString ledgerName = QFileInfo(path_).fileName();
    const qsizetype folderLength = path_.size() - ledgerName.size();
    std::vector<std::pair<std::array<qlonglong, 4>, QString>> others;
    for (const QString& copy : entriesBeside(path_, isPrunedCopy)) {
        if (copy != kept) {
            others.emplace_back(copyName(ledgerName, QStringView(copy).mid(folderLength))->order, copy);
        }
    }
    std::sort(others.begin(), others.end());
    const std::size_t keep = Config::keptPrunedCopies - (kept ? 1 : 0);
    for (std::size_t index = 0; index + keep < others.size(); ++index) {
        const QString& copy = others[index].second;
        if (const auto reason = removeName(copy)) {
            qCWarning(modelLog).noquote()
                << "Could not remove the old copy" << ModelLog::escaped(copy) << "beyond the newest"
                << Config::keptPrunedCopies << ":" << *reason;
        } else {
            qCDebug(modelLog).noquote() << "Removed the old copy" << ModelLog::escaped(copy);
        }
    }
}

void LedgerFile::dropCopies(const ResetNote& note) {
    pendingOriginal_.reset();
    originalPath_.reset();
    pendingPruned_.reset();
    // A file that was unreadable when the reset came is one of its copies once moved aside.
    if (pendingAside_) {
        moveAside();
    }
    const auto same = [&note](const ResetNote& known) { return known.path() == note.path(); };
    if (std::ranges::none_of(resets_, same)) {
        resets_.push_back(note);
    }
    dropResetCopies();
}

std::optional<QString> LedgerFile::dropResetCopies() {
    QStringList reasons;
    for (const QString& copy : entriesBeside(path_, isResetName)) {
        if (const auto reason = removeName(copy)) {
            reasons.append(ModelLog::escaped(copy) + " (" + *reason + ")");
        } else {
            qCDebug(modelLog).noquote() << "Reset removed" << ModelLog::escaped(copy);
        }
    }
    if (setAsidePath_ && !occupied(*setAsidePath_)) {
        setAsidePath_.reset();
    }
    if (reasons.isEmpty()) {
        return std::nullopt;
    }
    return reasons.join(", ");
}

bool LedgerFile::finishReset(QString& failure) {
    if (const auto stayed = dropResetCopies()) {
        failure = "left what Reset removes in place: " + *stayed;
        return false;
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    if (!SafeFile::write(path_, emptied_)) {
        failure = QStringLiteral("failed: the reset could not empty the file");
        return false;
    }
    const QString ledgerName = QFileInfo(path_).fileName();
    for (auto note = resets_.begin(); note != resets_.end(); note = resets_.erase(note)) {
        if (const auto reason = note->strike(ledgerName)) {
            failure = "failed: it stays emptied, as the reset's note " + ModelLog::escaped(note->path()) +
                      " could not be rewritten (" + *reason + ")";
            return false;
        }
        qCDebug(modelLog).noquote() << "The reset noted in" << ModelLog::escaped(note->path())
                                    << "is done for" << ModelLog::escaped(path_);
    }
    return true;
}

bool LedgerFile::keepCopy(const char* kind, std::optional<std::string>& pending,
                          std::optional<QString>& kept) {
    const SafeFile::ReadResult file = SafeFile::read(path_);
    if (file.status == SafeFile::ReadResult::Status::missing) {
        pending.reset();
        return true;
    }
    if (file.status != SafeFile::ReadResult::Status::read) {
        return false;
    }
    const QString base = path_ + "." + QLatin1String(kind) + "-" + QString::fromStdString(*pending);
    kept = onFreeName(base, [&file](const QString& target) { return SafeFile::write(target, file.bytes); });
    if (!kept) {
        return false;
    }
    pending.reset();
    return true;
}

bool LedgerFile::write(const QByteArray& bytes) {
    QString failure;
    const bool resetting = !resets_.empty();
    if (pendingAside_ && !moveAside()) {
        failure = QStringLiteral("refused: the unreadable file there could not be moved aside");
    } else if (resetting && !finishReset(failure)) {
        // `failure` says which step of the reset stopped it.
    } else if (pendingOriginal_ && !writeOriginal()) {
        failure = QStringLiteral("refused: the file as it was read could not be kept first");
    } else if (pendingPruned_ && !writePruned()) {
        failure = QStringLiteral("refused: the days a prune removed could not be kept first");
    } else if (!resetting || bytes != emptied_) {
        QDir().mkpath(QFileInfo(path_).absolutePath());
        if (!SafeFile::write(path_, bytes)) {
            failure = resetting ? QStringLiteral("failed: the file on disk stays emptied by the reset")
                                : QStringLiteral("failed: the file on disk is as it was");
        }
    }
    // A failing save may be tried again on every tick: one warning when it starts failing.
    if (!failure.isEmpty() && !failing_) {
        qCWarning(modelLog).noquote() << "Saving" << ModelLog::escaped(path_) << failure;
    } else if (failure.isEmpty() && failing_) {
        qCDebug(modelLog).noquote() << "Saving" << ModelLog::escaped(path_) << "works again";
    }
    failing_ = !failure.isEmpty();
    return !failing_;
}

bool LedgerFile::write(const json::Json& value) {
    return write(encoded(value));
}

} // namespace halvrick
