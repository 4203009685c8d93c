/*
 * Binds the stats ledger to its file name and retention: construction runs the new-day pruning
 * check against the clock's current time, and prune passes the store's retention to the ledger.
 */
#include "model/StatsStore.h"

namespace halvrick {

StatsStore::StatsStore(std::int64_t retentionDays, LedgerFile::Clocks clocks, std::optional<QString> folder,
                       std::shared_ptr<SerialWriter> writer)
    : LedgerStore("stats.json", retentionDays, std::move(clocks), folder, std::move(writer)) {
    pruneIfNewDay(this->clocks().now());
}

void StatsStore::prune(Date now, const Calendar& calendar) { ledger_.prune(retentionDays(), now, calendar); }

} // namespace halvrick
