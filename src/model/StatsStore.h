#pragma once

#include "core/StatsLedger.h"
#include "model/LedgerStore.h"

namespace halvrick {

// Keeps the stats ledger in "stats.json" of the application-support folder.
class StatsStore : public LedgerStore<StatsLedger> {
public:
    // Loads the file and prunes it to retentionDays; no folder means the ledger lives in memory only.
    // Saves go to `writer`; without one they write at once.
    StatsStore(std::int64_t retentionDays, LedgerFile::Clocks clocks,
               std::optional<QString> folder = LedgerFile::applicationSupportFolder(),
               std::shared_ptr<SerialWriter> writer = nullptr);

private:
    void prune(Date now, const Calendar& calendar) override;
};

} // namespace halvrick
