#include "model/LedgerStore.h"

#include "StoreTestSupport.h"
#include "core/JsonCoding.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace halvrick {
namespace {

using namespace testing_support;

// A ledger that counts how often it is copied: a copy of a large ledger is what a save costs the main
// thread.
struct CountingLedger {
    static inline int copies = 0;

    std::map<std::string, int> days;

    CountingLedger() = default;
    CountingLedger(const CountingLedger& other) : days(other.days) { ++copies; }
    CountingLedger(CountingLedger&&) = default;
    CountingLedger& operator=(const CountingLedger& other) {
        days = other.days;
        ++copies;
        return *this;
    }
    CountingLedger& operator=(CountingLedger&&) = default;
    ~CountingLedger() = default;

    json::Json toJson() const { return json::Json{{"days", days}}; }
    static CountingLedger fromJson(const json::Json& value) {
        CountingLedger ledger;
        ledger.days = value.at("days").get<std::map<std::string, int>>();
        return ledger;
    }
    std::size_t mendFigures() { return 0; }
    void reset() { days.clear(); }
};

class CountingStore : public LedgerStore<CountingLedger> {
public:
    CountingStore(LedgerFile::Clocks clocks, const QString& folder, std::shared_ptr<SerialWriter> writer)
        : LedgerStore("counting.json", 400, std::move(clocks), folder, std::move(writer)) {}

private:
    void prune(Date, const Calendar&) override {}
};

// Half an hour of a failing disk with the periodic save asked every second: the attempts, each of them
// one copy of the ledger on this thread, come at 0, 60, 180, 420, 720 s and then every 300 s. The first
// attempt after the fault is gone succeeds, and the save interval is a minute again.
TEST(LedgerStoreTest, AFailingDiskGetsFewAttemptsEachCopyingTheLedgerOnce) {
    QTemporaryDir tmp;
    const QString blocker = tmp.path() + "/share";
    writeBytes(blocker, "not a folder");
    FakeClocks c;
    const auto writer = std::make_shared<SerialWriter>();
    CountingStore store(c.clocks(), blocker + "/Halvrick", writer);
    const auto start = c.tick;
    CountingLedger::copies = 0;
    std::vector<int> attempts;
    for (int second = 0; second < 1800; ++second) {
        c.tick = start + std::chrono::seconds(second);
        ++store.ledger().days["2026-03-05"];
        store.setDirty(true);
        const int before = CountingLedger::copies;
        store.saveIfDue();
        store.finishWrites();
        ASSERT_LE(CountingLedger::copies - before, 1) << "at " << second << " s";
        if (CountingLedger::copies > before) {
            attempts.push_back(second);
        }
    }
    EXPECT_EQ(attempts, (std::vector<int>{0, 60, 180, 420, 720, 1020, 1320, 1620}));
    EXPECT_TRUE(store.isDirty());
    EXPECT_FALSE(store.lastSave());

    ASSERT_TRUE(QFile::remove(blocker));
    for (const int second : {1919, 1920, 1979, 1980}) {
        c.tick = start + std::chrono::seconds(second);
        ++store.ledger().days["2026-03-05"];
        store.setDirty(true);
        store.saveIfDue();
        store.finishWrites();
        EXPECT_EQ(store.isDirty(), second % 60 != 0) << "at " << second << " s";
    }
    EXPECT_EQ(CountingLedger::copies, 10);
    EXPECT_EQ(CountingStore(c.clocks(), blocker + "/Halvrick", nullptr).ledger().days.at("2026-03-05"), 1804);
}

} // namespace
} // namespace halvrick
