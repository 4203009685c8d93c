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
#include <time.h>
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

constexpr QLatin1StringView noteSuffix(".reset-unfinished");
// Far beyond the names a note holds.
constexpr std::int64_t noteReadLimit = 64 * 1024;

bool notAfter(const timespec& time, const timespec& moment) {
    return time.tv_sec < moment.tv_sec || (time.tv_sec == moment.tv_sec && time.tv_nsec <= moment.tv_nsec);
}

// When the name itself (a link, not what it points to) was last changed at or before `moment`.
bool madeBy(const QString& path, const timespec& moment) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && notAfter(info.st_mtim, moment);
}

// A regular file (through a link too) last written at or before `moment`: what a reset then empties. Anything
// else by the ledger's name is left to the load, which moves it aside.
bool writtenBy(const QString& path, const timespec& moment) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
           notAfter(info.st_mtim, moment);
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

// The notes of resets beside the ledger at `path` that name it; a note that cannot be read names nothing.
std::vector<LedgerFile::ResetNote> notesNaming(const QString& path) {
    const QFileInfo file(path);
    const QString ledgerName = file.fileName();
    const QString folder = path.left(path.size() - ledgerName.size());
    std::vector<LedgerFile::ResetNote> notes;
    const QStringList names =
        file.dir().entryList({QStringLiteral("*") + noteSuffix}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const QString note = folder + name;
        const SafeFile::ReadResult read = SafeFile::read(note, noteReadLimit);
        struct stat info {};
        if (read.status != SafeFile::ReadResult::Status::read ||
            ::stat(QFile::encodeName(note).constData(), &info) != 0) {
            continue;
        }
        QStringList ledgers = QString::fromUtf8(read.bytes).split(u'\n', Qt::SkipEmptyParts);
        if (ledgers.isEmpty()) {
            ledgers.append(name.chopped(noteSuffix.size()));
        }
        if (ledgers.contains(ledgerName)) {
            notes.push_back({note, ledgers, info.st_mtim});
        }
    }
    return notes;
}

// Each ledger the note names was written after it, by this process or by the clock, and keeps no copy
// from before it.
bool isWhole(const LedgerFile::ResetNote& note) {
    const QString folder = QFileInfo(note.path).path() + "/";
    QStringList written;
    {
        const std::lock_guard lock(note.written->mutex);
        written = note.written->ledgers;
    }
    return std::ranges::all_of(note.ledgers, [&](const QString& ledger) {
        const QString path = folder + ledger;
        const QStringList copies = entriesBeside(path, isResetName);
        return (written.contains(ledger) || !writtenBy(path, note.moment)) &&
               std::ranges::none_of(copies, [&note](const QString& copy) { return madeBy(copy, note.moment); });
    });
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

std::optional<LedgerFile::ResetNote> LedgerFile::noteReset(const QStringList& paths) {
    const QString note = paths.front() + noteSuffix;
    QStringList ledgers;
    for (const QString& path : paths) {
        ledgers.append(QFileInfo(path).fileName());
    }
    QDir().mkpath(QFileInfo(note).absolutePath());
    if (!SafeFile::write(note, (ledgers.join(u'\n') + u'\n').toUtf8())) {
        const int error = errno;
        qCWarning(modelLog).noquote() << "Could not reset" << ledgers.join(", ") + ": its note"
                                      << ModelLog::escaped(note) << "could not be written (" + errorText(error) +
                                             "), so nothing was changed";
        return std::nullopt;
    }
    ResetNote written{note, ledgers, {}};
    struct stat info {};
    if (::stat(QFile::encodeName(note).constData(), &info) == 0) {
        written.moment = info.st_mtim;
    } else {
        ::clock_gettime(CLOCK_REALTIME, &written.moment);
    }
    return written;
}

LedgerFile::LoadResult LedgerFile::load(const std::function<void(const json::Json&)>& decode,
                                        const std::string& dayKey) {
    bool emptied = false;
    if (std::vector<ResetNote> notes = notesNaming(path_); !notes.empty()) {
        // Finished before a file moved aside below becomes one more copy, which would be new history.
        for (const ResetNote& note : notes) {
            adoptReset(note);
            emptied = emptied || writtenBy(path_, note.moment);
        }
        if (QString failure; !finishReset(failure)) {
            qCWarning(modelLog).noquote() << "Resetting" << ModelLog::escaped(path_) << failure;
        }
        settleNotes();
    } else {
        boundPrunedCopies(std::nullopt);
    }
    if (emptied) {
        qCDebug(modelLog).noquote() << "A reset cut short empties" << ModelLog::escaped(path_);
        return LoadResult::emptied;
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
    adoptReset(note);
    QString failure;
    finishReset(failure);
}

void LedgerFile::adoptReset(const ResetNote& note) {
    std::erase_if(notes_, [&note](const ResetNote& known) { return known.path == note.path; });
    notes_.push_back(note);
    for (const QString& copy : entriesBeside(path_, isResetName)) {
        if (madeBy(copy, note.moment)) {
            undroppedCopies_.append(copy);
        }
    }
    undroppedCopies_.removeDuplicates();
}

void LedgerFile::settleNotes() {
    for (auto note = notes_.begin(); note != notes_.end();) {
        if (!isWhole(*note)) {
            ++note;
            continue;
        }
        // A note that stays is harmless: everything it names was made after it.
        if (const auto reason = removeName(note->path)) {
            qCWarning(modelLog).noquote() << "The reset is whole but its note" << ModelLog::escaped(note->path)
                                          << "stays:" << *reason;
        } else {
            qCDebug(modelLog).noquote() << "The reset noted in" << ModelLog::escaped(note->path) << "is whole";
        }
        note = notes_.erase(note);
    }
}

bool LedgerFile::finishReset(QString& failure) {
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
    if (reasons.isEmpty()) {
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
    const bool movedAside = !pendingAside_ || moveAside();
    QString notRemoved;
    const bool removed = undroppedCopies_.isEmpty() || finishReset(notRemoved);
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
    } else if (failure.isEmpty() && !notes_.empty()) {
        for (const ResetNote& note : notes_) {
            const std::lock_guard lock(note.written->mutex);
            note.written->ledgers.append(QFileInfo(path_).fileName());
        }
        settleNotes();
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
