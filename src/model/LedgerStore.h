#pragma once

#include "core/Calendar.h"
#include "core/Config.h"
#include "core/Date.h"
#include "core/StatsLedger.h"
#include "model/LedgerFile.h"
#include "storage/SerialWriter.h"

#include <QDir>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace halvrick {

// A ledger kept in one JSON file of the application-support folder. The app model books into
// ledger(), marks the store dirty, prunes on a new day and saves; the store writes only dirty data,
// atomically, and never over a file it could not read. Each ledger says how it is pruned; a prune whose
// window jumps further than Config::ordinaryPruneJumpDays keeps the file as it was beside it first
// (LedgerFile::keepPruned). Reset removes those copies and every other one the file kept.
//
// Main thread only. With a writer, save() hands a copy of the ledger to it and returns at once: the
// encoding and the write run there, in order, and the store counts a write as done only when the writer
// reports that it reached the disk. Without one, save() writes at once on the calling thread.
template <class Ledger>
class LedgerStore {
public:
    virtual ~LedgerStore() = default;
    LedgerStore(const LedgerStore&) = delete;
    LedgerStore& operator=(const LedgerStore&) = delete;

    Ledger& ledger() { return ledger_; }
    const Ledger& ledger() const { return ledger_; }
    const std::optional<QString>& fileURL() const { return fileURL_; }
    // Where the file as it was read was kept, when its figures had to be mended.
    const std::optional<QString>& originalPath() const { return originalPath_; }
    std::int64_t retentionDays() const { return retentionDays_; }
    // Some change is not known to be on disk yet: not written, or its write is still under way.
    bool isDirty() const { return changes_ != written_; }
    // True: the ledger changed. False: it counts as on disk as it is now.
    void setDirty(bool dirty) {
        if (dirty) {
            ++changes_;
        } else {
            written_ = changes_;
        }
    }
    // When the last successful write was reported, on the monotonic clock; nothing before the first.
    std::optional<LedgerFile::MonotonicTime> lastSave() const { return lastSave_; }
    const std::string& lastPruneDay() const { return lastPruneDay_; }
    // How many figures of the file were out of range when it was loaded. They count as mended from then
    // on; the file as it was read is kept beside it (LedgerFile::keepOriginal) before the next save.
    std::size_t mendedFigures() const { return mendedFigures_; }

    // Writes the ledger when it has changes that no write under way already carries, whatever failed
    // before: for quitting and for changes the user asked for. A failed write keeps the store dirty for
    // the next attempt.
    void save() {
        if (!file_ || !isDirty() || posted_ == changes_) {
            return;
        }
        posted_ = changes_;
        ++writesUnderWay_;
        const auto seen = std::make_shared<std::optional<QString>>();
        // The one copy of the ledger this attempt makes on this thread.
        SerialWriter::Write write = [file = file_, snapshot = ledger_, seen,
                                     pruned = std::exchange(keepPruned_, std::nullopt),
                                     drop = std::exchange(dropCopies_, std::nullopt)] {
            if (drop) {
                file->dropCopies(*drop);
            }
            if (pruned) {
                file->keepPruned(*pruned);
            }
            const bool written = file->write(snapshot.toJson());
            *seen = file->originalPath();
            return written;
        };
        SerialWriter::Done done = [this, alive = std::weak_ptr<const bool>(alive_), changes = changes_,
                                   seen](bool written) {
            if (alive.lock()) {
                finished(changes, written, *seen);
            }
        };
        if (writer_) {
            writer_->post(std::move(write), std::move(done));
        } else {
            done(write());
        }
    }

    // Waits until every write this store posted has ended and its outcome is counted. Blocks the
    // calling thread: for quitting only.
    void finishWrites() {
        if (writer_) {
            writer_->finish();
        }
    }

    // save() when LedgerFile::isSaveDue says so, no write is under way and, after a failure,
    // LedgerFile::isRetryDue: a slow disk gets one write at a time, and the newest changes go with the next
    // one; a failing disk gets one now and then.
    void saveIfDue() {
        const LedgerFile::MonotonicTime now = clocks_.monotonic();
        if (writesUnderWay_ == 0 && LedgerFile::isSaveDue(lastSave_, now) &&
            (failedWrites_ == 0 || LedgerFile::isRetryDue(lastFailure_, failedWrites_, now))) {
            save();
        }
    }

    // Empties the ledger and writes at once, for a reset whose note is on disk (LedgerFile::noteReset;
    // nothing for a ledger in memory only). The write first removes every copy of the history the file kept
    // beside it (LedgerFile::dropCopies), then writes the file emptied and takes it out of the note
    // (LedgerFile::write). Until all of that succeeded the store stays dirty and tries again, and a later
    // write with days booked since takes the same steps first; the note finishes the reset at the next load
    // in any case.
    void reset(const std::optional<LedgerFile::ResetNote>& note) {
        ledger_.reset();
        mendedFigures_ = 0;
        keepPruned_.reset();
        if (file_ && note) {
            dropCopies_ = note;
        }
        setDirty(true);
        save();
    }

    // Prunes once per day key; any change of the key counts, a step back too.
    void pruneIfNewDay(Date now) {
        const Calendar calendar = clocks_.calendar();
        std::string key = StatsLedger::dayKey(now, calendar);
        if (key == lastPruneDay_) {
            return;
        }
        lastPruneDay_ = std::move(key);
        const Date date = pruneDate(now, calendar);
        const bool jumps = pruneJumpDays(now, date, calendar) > Config::ordinaryPruneJumpDays;
        const std::size_t before = ledger_.days.size();
        prune(date, calendar);
        if (jumps && ledger_.days.size() < before && file_ && !keepPruned_) {
            keepPruned_ = lastPruneDay_;
        }
        setDirty(true);
    }

    // The date pruning counts its days back from: `now`, or the day after the newest day booked before
    // today when that is earlier. A clock set far ahead then removes nothing on its first day. A day
    // booked under it does move the window once the clock passes another midnight or the app starts on
    // another wrong day; what goes then is kept beside the ledger. In daily use this is `now`; after a
    // long pause the old days go one day later.
    Date pruneDate(Date now, const Calendar& calendar) const {
        if (const auto last = lastDayBefore(now, calendar)) {
            return std::min(now, calendar.addingDays(1, *last));
        }
        return now;
    }

protected:
    // Loads `fileName` from the folder; no folder means the ledger lives in memory only. The derived
    // store prunes once it is built.
    LedgerStore(const char* fileName, std::int64_t retentionDays, LedgerFile::Clocks clocks,
                const std::optional<QString>& folder, std::shared_ptr<SerialWriter> writer)
        : retentionDays_(retentionDays), clocks_(std::move(clocks)), writer_(std::move(writer)) {
        if (folder && !folder->isEmpty()) {
            // A failure shows again, and harmlessly, when the file is read and written.
            QDir().mkpath(*folder);
            fileURL_ = *folder + "/" + fileName;
            file_ = std::make_shared<LedgerFile>(*fileURL_, Ledger().toJson());
            const std::string dayKey = StatsLedger::dayKey(clocks_.now(), clocks_.calendar());
            const LedgerFile::LoadResult loaded = file_->load(
                [this](const json::Json& value) {
                    ledger_ = Ledger::fromJson(value);
                    mendedFigures_ = ledger_.mendFigures();
                },
                dayKey);
            // The file still holds the days a reset cut short removed: the next save empties it first.
            if (loaded == LedgerFile::LoadResult::emptied) {
                setDirty(true);
            }
            if (mendedFigures_ > 0) {
                file_->keepOriginal(dayKey);
                originalPath_ = file_->originalPath();
            }
        }
    }

    virtual void prune(Date now, const Calendar& calendar) = 0;

    const LedgerFile::Clocks& clocks() const { return clocks_; }

    Ledger ledger_;

private:
    // The start of the newest day booked before the day of `now`.
    std::optional<Date> lastDayBefore(Date now, const Calendar& calendar) const {
        const auto& days = ledger_.days;
        for (auto it = days.lower_bound(StatsLedger::dayKey(now, calendar)); it != days.begin();) {
            --it;
            if (const auto start = StatsLedger::dateForDay(it->first, calendar)) {
                return start;
            }
        }
        return std::nullopt;
    }

    // How many days the window moves when pruning on `now` counts back from `date` (pruneDate): measured
    // from where it stood on the newest day booked before, the last day the ledger was in use. A weekend
    // or a holiday moves it by the days away; a clock set far ahead by years.
    std::int64_t pruneJumpDays(Date now, Date date, const Calendar& calendar) const {
        const auto last = lastDayBefore(now, calendar);
        return last ? calendar.daysBetween(pruneDate(*last, calendar), date) : 0;
    }

    // A write's outcome, in the order of the writes. One that failed after a later one was posted asks
    // for nothing: the later one carries its changes.
    void finished(std::uint64_t changes, bool written, const std::optional<QString>& originalPath) {
        --writesUnderWay_;
        originalPath_ = originalPath;
        if (written) {
            written_ = std::max(written_, changes);
            lastSave_ = clocks_.monotonic();
            failedWrites_ = 0;
            return;
        }
        ++failedWrites_;
        lastFailure_ = clocks_.monotonic();
        if (posted_ == changes) {
            posted_ = written_;
        }
    }

    std::optional<QString> fileURL_;
    // Used by one write at a time once loaded: on the writer's thread when there is a writer.
    std::shared_ptr<LedgerFile> file_;
    std::optional<QString> originalPath_;
    std::int64_t retentionDays_;
    // Changes counted by setDirty(true); the count the newest posted write carries, and the newest
    // count known on disk.
    std::uint64_t changes_ = 0;
    std::uint64_t posted_ = 0;
    std::uint64_t written_ = 0;
    int writesUnderWay_ = 0;
    std::optional<LedgerFile::MonotonicTime> lastSave_;
    // Writes that failed since the last one that succeeded, and when the newest of them was reported.
    int failedWrites_ = 0;
    LedgerFile::MonotonicTime lastFailure_;
    // The day key of a prune whose window jumped, until a write carries it to the file.
    std::optional<std::string> keepPruned_;
    // A reset asks the next write to remove the copies of the history kept beside the file.
    std::optional<LedgerFile::ResetNote> dropCopies_;
    std::string lastPruneDay_;
    std::size_t mendedFigures_ = 0;
    LedgerFile::Clocks clocks_;
    std::shared_ptr<SerialWriter> writer_;
    // Outcomes that arrive after the store is gone find it expired.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace halvrick
