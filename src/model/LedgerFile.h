#pragma once

#include "core/Calendar.h"
#include "core/Date.h"
#include "core/JsonCoding.h"
#include "model/ResetNote.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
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

    // emptied: a reset noted beside the file still names it; the ledger starts empty and the next write
    // replaces the file.
    enum class LoadResult { loaded, missing, unreadable, emptied };

    // A ledger file takes part in a reset through its note.
    using ResetNote = halvrick::ResetNote;

    // `emptied` is the file's content with nothing in it, which a reset writes before the file leaves the
    // reset's note.
    explicit LedgerFile(QString path, const json::Json& emptied = json::Json::object());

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

    // While a reset's note names the file (ResetNote::naming), removes every copy the file kept beside it,
    // whatever its time, and loads as emptied without reading a regular file: nothing was written to it
    // since the reset, so neither it nor a copy holds a day booked since. Otherwise removes the oldest
    // copies kept before prunes beyond the newest Config::keptPrunedCopies. Then reads the file and hands
    // its JSON to `decode`, which throws when the document is not a valid ledger. A file that exists but
    // cannot be read, parsed or decoded is moved to "<name>.unreadable-<dayKey>" (a counter follows when
    // that name is taken); until that move has succeeded every write is refused.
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
    // beside it ("<name>.pruned-…", "<name>.original-…", "<name>.unreadable-…", by the exact names
    // given them and whatever their times; a folder moved aside stays) goes now, with the temporary files
    // that writes of the file or of a copy left. What stays is tried again by each write.
    void dropCopies(const ResetNote& note);

    // Replaces the file whole (a reader sees the old or the new content), creating the folder first.
    // While a reset's note names the file, first removes its copies, writes it emptied and takes it out of
    // the note, each step flushed before the next, so that a stop at any step leaves the note to finish the
    // reset and nothing booked since in a file the note names. False on any failure; the file on disk is
    // then unchanged or, when a reset's note could not be rewritten, emptied.
    bool write(const QByteArray& bytes);
    // Invalid UTF-8 in strings is written as U+FFFD rather than failing every later save.
    bool write(const json::Json& value);

private:
    bool moveAside();
    bool writeOriginal();
    bool writePruned();
    // Removes the oldest copies kept before prunes beyond Config::keptPrunedCopies, never `kept`.
    void boundPrunedCopies(const std::optional<QString>& kept);
    // Removes what a reset drops; what stays, when anything does.
    std::optional<QString> dropResetCopies();
    // Under the notes that name the file: removes what a reset drops, writes the file emptied and takes it
    // out of each note; what failed is described in `failure`.
    bool finishReset(QString& failure);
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
    // The file with nothing in it, as write() puts it on disk.
    QByteArray emptied_;
    // The notes of the resets that still name the file.
    std::vector<ResetNote> resets_;
    // The last write failed; it was logged.
    bool failing_ = false;
};

} // namespace halvrick
