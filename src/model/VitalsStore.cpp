/*
 * Stores the vitals ledger in its own file. record books a sample and a snapshot, runs the new-day
 * pruning check on the sample's date, marks the store dirty and saves when due. prune applies two
 * retentions, one for days and one for snapshots.
 */
#include "model/VitalsStore.h"

#include "core/StatsLedger.h"

#include <algorithm>
#include <limits>

namespace halvrick {

namespace {

// Narrows a 64-bit day count to int by clamping, so an oversized retention becomes the int maximum
// instead of wrapping.
int clampedDays(std::int64_t days) {
    return static_cast<int>(
        std::clamp<std::int64_t>(days, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

VitalsStore::VitalsStore(std::int64_t retentionDays, LedgerFile::Clocks clocks, std::optional<QString> folder,
                         std::shared_ptr<SerialWriter> writer)
    : LedgerStore("vitals.json", retentionDays, std::move(clocks), folder, std::move(writer)) {
    pruneIfNewDay(this->clocks().now());
}

void VitalsStore::record(const MachineVitals& vitals, const std::vector<AppMemory>& apps, double interval) {
    ledger_.record(vitals, apps, interval, clocks().calendar());
    ledger_.addSnapshot(vitals, snapshotInterval);
    // Pruning is checked against the sample's own date, not the clock.
    pruneIfNewDay(vitals.date);
    setDirty(true);
    saveIfDue();
}

void VitalsStore::prune(Date now, const Calendar& calendar) {
    ledger_.prune(clampedDays(retentionDays()), static_cast<int>(snapshotDays), now, calendar);
}

} // namespace halvrick
