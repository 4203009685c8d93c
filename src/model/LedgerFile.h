#pragma once

#include "core/Calendar.h"
#include "core/Date.h"
#include "core/JsonCoding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace halvrick {

// One JSON ledger file of the application-support folder, and the rules the ledger stores share:
// only a missing file starts empty; a file that exists but cannot be read or decoded is moved aside,
// never overwritten; writes are atomic; the periodic save runs on a monotonic clock. Used by one thread
// at a time: loaded where its store is made, then written wherever the store's writes run.
class LedgerFile {
public:
    using MonotonicTime = std::chrono::steady_clock::time_point;

    // What a ledger store reads besides its file; tests fix all three.
    struct Clocks {
        // Wall time, for day keys.
        std::function<Date()> now;
        // The user's calendar as it is now (it changes with the time zone).
        std::function<Calendar()> calendar;
        // Elapsed time between saves.
        std::function<MonotonicTime()> monotonic;
    };

    // emptied: a reset noted beside the file was made after the file was last written; the ledger starts
    // empty and the next write replaces the file.
    enum class LoadResult { loaded, missing, unreadable, emptied };

    // A reset on disk: the note "<name>.reset-unfinished" beside the first of its ledgers, whose lines name
    // every ledger of the reset (an empty note names the ledger its own name does). Its moment is the
    // note's modification time: the file system's clock, which stamps every copy and ledger too, so that
    // what was made before the reset is told from what was made after by one clock (a clock set back
    // past the reset makes later files look older).
    struct ResetNote {
        // The ledgers of the reset written since the note, by this process: a write in the same tick of the
        // file system's clock as the note shows no later time. Shared by the files the reset was given to.
        struct Written {
            std::mutex mutex;
            QStringList ledgers;
        };

        QString path;
        QStringList ledgers;
        timespec moment{};
        std::shared_ptr<Written> written = std::make_shared<Written>();
    };

    explicit LedgerFile(QString path);

    // The folder "Halvrick" in the user's data folder; nothing when the platform names none.
    static std::optional<QString> applicationSupportFolder();

    // Due when no save succeeded yet, when Config::ledgerSaveInterval has passed since the last one, and
    // when the clock reads earlier than it (a clock set back must not stall saving).
    static bool isSaveDue(std::optional<MonotonicTime> lastSave, MonotonicTime now);
    // Seconds to wait after `failures` failed saves in a row (one or more): the save interval, doubling
    // with each further failure up to Config::longestSaveRetry.
    static double retryDelay(int failures);
    // Due once retryDelay(failures) has passed since the last failure, or when the clock reads earlier.
    static bool isRetryDue(MonotonicTime lastFailure, int failures, MonotonicTime now);

    const QString& path() const { return path_; }
    // Where an unreadable file was moved to.
    const std::optional<QString>& setAsidePath() const { return setAsidePath_; }

    // Writes, flushed, the note of a reset of the ledgers at `paths` (one folder): from then on the reset is
    // sure to finish, now or at a later load. Nothing when it could not be written; the warning says why,
    // and nothing was changed.
    static std::optional<ResetNote> noteReset(const QStringList& paths);

    // First finishes every reset noted beside the file that names it (its copies made before the note go;
    // a file last written before the note loads as emptied), else removes the oldest copies kept before
    // prunes beyond the newest Config::keptPrunedCopies. A note goes once each of its ledgers was written
    // after it and none keeps a copy from before it; one that cannot go changes nothing made after it.
    // Then reads the file and hands its JSON to `decode`, which throws when the document is not a valid
    // ledger. A file that exists but cannot be read, parsed or decoded is moved to
    // "<name>.unreadable-<dayKey>" (a counter follows when that name is taken); until that move has
    // succeeded every write is refused.
    LoadResult load(const std::function<void(const json::Json&)>& decode, const std::string& dayKey);

    // The file as it is now is kept as "<name>.original-<dayKey>" (a counter follows when that name is
    // taken) before the next write replaces it: a ledger read with figures it had to mend keeps what
    // the user's file said. Until that copy is written every write is refused.
    void keepOriginal(const std::string& dayKey);
    // Where the file as it was read was kept.
    const std::optional<QString>& originalPath() const { return originalPath_; }

    // The file as it is now is kept as "<name>.pruned-<dayKey>" (a counter follows when that name is
    // taken) before the next write replaces it: a prune removed months at once, and the file still holds
    // them. Until that copy is written every write is refused. Once it is on disk, the oldest such copies
    // (by day key, then counter) beyond the newest Config::keptPrunedCopies are removed.
    void keepPruned(const std::string& dayKey);

    // Reset under `note` (noteReset): no copy still to be written is made, and every copy this file kept
    // beside it before the note ("<name>.pruned-…", "<name>.original-…", "<name>.unreadable-…", by the
    // exact names given them; a folder moved aside stays) goes now, with the temporary files that writes of
    // the file or of a copy left. The next write fails while one of them stays, and each later write tries
    // it again; the note finishes the reset at the next load.
    void dropCopies(const ResetNote& note);

    // Replaces the file whole (a reader sees the old or the new content), creating the folder first.
    // False on any failure; the file on disk is then unchanged, unless the failure was only a copy a
    // reset drops that stayed (dropCopies).
    bool write(const QByteArray& bytes);
    // Invalid UTF-8 in strings is written as U+FFFD rather than failing every later save.
    bool write(const json::Json& value);

private:
    bool moveAside();
    bool writeOriginal();
    bool writePruned();
    // Removes the oldest copies kept before prunes beyond Config::keptPrunedCopies, never `kept`.
    void boundPrunedCopies(const std::optional<QString>& kept);
    // Takes on the reset of `note`: lists the copies made before it.
    void adoptReset(const ResetNote& note);
    // Removes what a reset asked to drop; what stays is described in `failure`.
    bool finishReset(QString& failure);
    // Removes each note whose reset is whole on disk.
    void settleNotes();
    // Copies the file as it is now to "<name>.<kind>-<pending>" on a free name, then clears `pending`;
    // true when there was nothing to copy.
    bool keepCopy(const char* kind, std::optional<std::string>& pending, std::optional<QString>& kept);

    QString path_;
    // The day key of a move aside that is still to be done.
    std::optional<std::string> pendingAside_;
    std::optional<QString> setAsidePath_;
    // The day key of a copy of the original that is still to be written.
    std::optional<std::string> pendingOriginal_;
    std::optional<QString> originalPath_;
    // The day key of a copy before a prune that is still to be written.
    std::optional<std::string> pendingPruned_;
    // The copies a reset removes that could not be removed yet, and the notes of the resets that name
    // this file, until they go.
    QStringList undroppedCopies_;
    std::vector<ResetNote> notes_;
    // The last write failed; it was logged.
    bool failing_ = false;
};

} // namespace halvrick
