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

// The copies of one kind kept beside `path`, "<name>.<kind>-…", as `path` followed by their suffix; a
// folder is no copy the file kept (a link to one is).
QStringList copiesOf(const QString& path, QLatin1String kind) {
    const QFileInfo file(path);
    const QString prefix = file.fileName() + "." + kind + "-";
    QStringList copies;
    const QFileInfoList entries = file.dir().entryInfoList(
        {prefix + "*"}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().startsWith(prefix) && (entry.isSymLink() || !entry.isDir())) {
            copies.append(path + entry.fileName().mid(file.fileName().size()));
        }
    }
    return copies;
}

// Removes the name itself: a link goes, never what it points to. Why it stays, when it does.
std::optional<QString> removeName(const QString& path) {
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT) {
        return std::nullopt;
    }
    return QString::fromStdString(std::error_code(errno, std::generic_category()).message());
}

// Year, month, day and counter of a name keepCopy gave after "<name>.<kind>-"; nothing for another.
std::optional<std::array<qlonglong, 4>> copyOrder(QStringView suffix) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,9})-(\\d{1,2})-(\\d{1,2})(?:-(\\d{1,9}))?$"));
    const QRegularExpressionMatch match = pattern.match(suffix);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return std::array<qlonglong, 4>{match.captured(1).toLongLong(), match.captured(2).toLongLong(),
                                    match.captured(3).toLongLong(),
                                    match.hasCaptured(4) ? match.captured(4).toLongLong() : 1};
}

} // namespace

LedgerFile::LedgerFile(QString path) : path_(std::move(path)) {}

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

LedgerFile::LoadResult LedgerFile::load(const std::function<void(const json::Json&)>& decode,
                                        const std::string& dayKey) {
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

void LedgerFile::boundPrunedCopies(const QString& kept) {
    const auto prefixLength = path_.size() + qsizetype(sizeof ".pruned-" - 1);
    std::vector<std::pair<std::array<qlonglong, 4>, QString>> others;
    for (const QString& copy : copiesOf(path_, QLatin1String("pruned"))) {
        if (copy == kept) {
            continue;
        }
        if (const auto order = copyOrder(QStringView(copy).mid(prefixLength))) {
            others.emplace_back(*order, copy);
        }
    }
    std::sort(others.begin(), others.end());
    const std::size_t keep = Config::keptPrunedCopies - 1;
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

void LedgerFile::dropCopies() {
    pendingOriginal_.reset();
    originalPath_.reset();
    pendingPruned_.reset();
    pendingDrop_ = true;
}

bool LedgerFile::removeDroppedCopies(QString& failure) {
    if (pendingDrop_) {
        for (const char* kind : {"pruned", "original", "unreadable"}) {
            undroppedCopies_.append(copiesOf(path_, QLatin1String(kind)));
        }
        undroppedCopies_.removeDuplicates();
        pendingDrop_ = false;
    }
    QStringList stayed;
    QStringList reasons;
    for (const QString& copy : std::as_const(undroppedCopies_)) {
        if (const auto reason = removeName(copy)) {
            stayed.append(copy);
            reasons.append(ModelLog::escaped(copy) + " (" + *reason + ")");
        } else {
            qCDebug(modelLog).noquote() << "Reset removed" << ModelLog::escaped(copy);
        }
    }
    undroppedCopies_ = stayed;
    if (setAsidePath_ && !stayed.contains(*setAsidePath_)) {
        setAsidePath_.reset();
    }
    if (stayed.isEmpty()) {
        return true;
    }
    failure = "left what Reset removes in place: " + reasons.join(", ");
    return false;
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
    // Moved aside first: a file that was unreadable when a reset came is one of its copies.
    const bool movedAside = !pendingAside_ || moveAside();
    QString notRemoved;
    const bool removed = (!pendingDrop_ && undroppedCopies_.isEmpty()) || removeDroppedCopies(notRemoved);
    if (!movedAside) {
        failure = QStringLiteral("refused: the unreadable file there could not be moved aside");
    } else if (pendingOriginal_ && !writeOriginal()) {
        failure = QStringLiteral("refused: the file as it was read could not be kept first");
    } else if (pendingPruned_ && !writePruned()) {
        failure = QStringLiteral("refused: the days a prune removed could not be kept first");
    } else {
        QDir().mkpath(QFileInfo(path_).absolutePath());
        if (!SafeFile::write(path_, bytes)) {
            failure = QStringLiteral("failed: the file on disk is as it was");
        }
    }
    if (!removed) {
        failure = failure.isEmpty() ? notRemoved : failure + "; " + notRemoved;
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
    const std::string text = value.dump(-1, ' ', false, json::Json::error_handler_t::replace);
    return write(QByteArray::fromStdString(text));
}

} // namespace halvrick
