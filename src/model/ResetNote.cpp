#include "model/ResetNote.h"

#include "model/ModelLog.h"
#include "storage/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace halvrick {

namespace {

constexpr QLatin1StringView noteSuffix(".reset-unfinished");
// The first line of a note in the present form; older notes have none.
constexpr QLatin1StringView heading("halvrick reset 2");
// Far beyond the names a note holds.
constexpr std::int64_t noteReadLimit = 64 * 1024;

// Both ledgers' files may read and rewrite one note, from two threads.
std::mutex& noteLock() {
    static std::mutex lock;
    return lock;
}

QString errorText(int error) {
    return QString::fromStdString(std::error_code(error, std::generic_category()).message());
}

QString folderOf(const QString& path) {
    return path.left(path.size() - QFileInfo(path).fileName().size());
}

// A regular file (through a link too) last changed at or before `moment`: what an older note's reset still
// empties. Anything else may hold what was kept since (a ledger moved aside leaves none), so it counts as
// written since, and its copies stay.
bool unchangedSince(const QString& path, const timespec& moment) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
           (info.st_mtim.tv_sec < moment.tv_sec ||
            (info.st_mtim.tv_sec == moment.tv_sec && info.st_mtim.tv_nsec <= moment.tv_nsec));
}

struct Reading {
    SafeFile::ReadResult::Status status = SafeFile::ReadResult::Status::missing;
    // The ledgers the note names.
    QStringList ledgers;
    // The ledgers an older note lists, before their files were judged; empty for a present one.
    QStringList listed;
};

Reading read(const QString& note) {
    const SafeFile::ReadResult file = SafeFile::read(note, noteReadLimit, SafeFile::Name::itself);
    Reading reading{file.status, {}, {}};
    if (file.status != SafeFile::ReadResult::Status::read) {
        return reading;
    }
    QStringList lines = QString::fromUtf8(file.bytes).split(u'\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty() && lines.front() == heading) {
        reading.ledgers = lines.mid(1);
        return reading;
    }
    reading.listed =
        lines.isEmpty() ? QStringList{QFileInfo(note).fileName().chopped(noteSuffix.size())} : lines;
    struct stat info {};
    if (::lstat(QFile::encodeName(note).constData(), &info) != 0) {
        reading.status = SafeFile::ReadResult::Status::unreadable;
        return reading;
    }
    const QString folder = folderOf(note);
    for (const QString& ledger : std::as_const(reading.listed)) {
        if (unchangedSince(folder + ledger, info.st_mtim)) {
            reading.ledgers.append(ledger);
        }
    }
    return reading;
}

// Makes a removal in `folder` durable.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes the note naming `ledgers`, or removes it when there are none. Why it failed, when it did.
std::optional<QString> rewrite(const QString& note, const QStringList& ledgers) {
    if (ledgers.isEmpty()) {
        if (::unlink(QFile::encodeName(note).constData()) != 0 && errno != ENOENT) {
            return errorText(errno);
        }
        syncFolder(folderOf(note));
        return std::nullopt;
    }
    // The note is the app's own file: the write replaces a link or a FIFO by its name, never reaching what
    // a link points to, and an empty folder goes first. A folder that holds anything stays, and the write
    // fails on it.
    if (::rmdir(QFile::encodeName(note).constData()) == 0) {
        syncFolder(folderOf(note));
    }
    QStringList lines{heading};
    lines.append(ledgers);
    if (!SafeFile::write(note, (lines.join(u'\n') + u'\n').toUtf8(), SafeFile::Name::itself)) {
        return errorText(errno);
    }
    return std::nullopt;
}

} // namespace

std::optional<ResetNote> ResetNote::write(const QStringList& paths) {
    const QString note = paths.front() + noteSuffix;
    QStringList ledgers;
    for (const QString& path : paths) {
        ledgers.append(QFileInfo(path).fileName());
    }
    QDir().mkpath(QFileInfo(note).absolutePath());
    const std::lock_guard lock(noteLock());
    if (const auto reason = rewrite(note, ledgers)) {
        qCWarning(modelLog).noquote()
            << "Could not reset" << ledgers.join(", ") + ": its note" << ModelLog::escaped(note)
            << "could not be written (" + *reason + "), so nothing was changed";
        return std::nullopt;
    }
    return ResetNote(note);
}

std::vector<ResetNote> ResetNote::naming(const QString& path) {
    const QString ledgerName = QFileInfo(path).fileName();
    const QString folder = folderOf(path);
    std::vector<ResetNote> notes;
    const std::lock_guard lock(noteLock());
    const QStringList names = QFileInfo(path).dir().entryList(
        {QStringLiteral("*") + noteSuffix}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const QString note = folder + name;
        const Reading reading = read(note);
        if (reading.status != SafeFile::ReadResult::Status::read) {
            continue;
        }
        if (reading.listed.contains(ledgerName)) {
            // Judged once: a file written later under a clock set back must not look older than the note.
            if (const auto reason = rewrite(note, reading.ledgers)) {
                qCWarning(modelLog).noquote() << "The reset's note" << ModelLog::escaped(note)
                                              << "could not be rewritten in the present form (" + *reason +
                                                     "); its ledgers' file times are read again until it can";
            }
        }
        if (reading.ledgers.contains(ledgerName)) {
            notes.push_back(ResetNote(note));
        }
    }
    return notes;
}

std::optional<QString> ResetNote::strike(const QString& ledgerName) const {
    const std::lock_guard lock(noteLock());
    Reading reading = read(path_);
    if (reading.status == SafeFile::ReadResult::Status::missing) {
        return std::nullopt;
    }
    if (reading.status != SafeFile::ReadResult::Status::read) {
        return QStringLiteral("it cannot be read");
    }
    if (!reading.ledgers.contains(ledgerName) && reading.listed.isEmpty()) {
        return std::nullopt;
    }
    reading.ledgers.removeAll(ledgerName);
    return rewrite(path_, reading.ledgers);
}

} // namespace halvrick
