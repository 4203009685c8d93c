#include "model/LedgerStore.h"

#include "StoreTestSupport.h"
#include "core/JsonCoding.h"
#include "core/StatsLedger.h"
#include "core/VitalsLedger.h"
#include "model/StatsStore.h"
#include "model/VitalsStore.h"
#include "storage/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

enum class Kind { stats, vitals };

constexpr std::uint64_t GB = 1'000'000'000;

MachineVitals sampleAt(Date at) {
    return {.date = at,
            .memoryTotal = 32 * GB,
            .memoryUsed = 6 * GB,
            .storageTotal = 500 * GB,
            .storageFree = 200 * GB};
}

const std::vector<AppMemory> apps{{"code", "code", 1 * GB}};

QString fileName(Kind kind) {
    return kind == Kind::stats ? QStringLiteral("stats.json") : QStringLiteral("vitals.json");
}

// A ledger file with one booking on each of `count` days, the newest on `last`.
QByteArray bookedEveryDay(Kind kind, int count, Date last, const Calendar& calendar) {
    StatsLedger stats;
    VitalsLedger vitals;
    for (int back = count - 1; back >= 0; --back) {
        const Date day = calendar.addingDays(-back, last);
        stats.addActive(60, day, calendar);
        vitals.record(sampleAt(day), apps, 5, calendar);
    }
    return QByteArray::fromStdString((kind == Kind::stats ? stats.toJson() : vitals.toJson()).dump());
}

// The day keys of the ledger in `path`.
std::vector<std::string> daysIn(Kind kind, const QString& path) {
    const QByteArray bytes = readBytes(path);
    const json::Json value =
        json::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    std::vector<std::string> keys;
    if (kind == Kind::stats) {
        for (const auto& [key, day] : StatsLedger::fromJson(value).days) {
            keys.push_back(key);
        }
    } else {
        for (const auto& [key, day] : VitalsLedger::fromJson(value).days) {
            keys.push_back(key);
        }
    }
    return keys;
}

// One day's use of the app at c.now: the store loads and prunes its file, books the moment and saves.
void useOn(Kind kind, FakeClocks& c, const QString& folder) {
    if (kind == Kind::stats) {
        StatsStore store(400, c.clocks(), folder);
        store.ledger().addActive(60, c.now, c.calendar);
        store.setDirty(true);
        store.save();
    } else {
        VitalsStore store(400, c.clocks(), folder);
        store.record(sampleAt(c.now), apps, 5);
        store.save();
    }
}

struct AbsenceCase {
    const char* name;
    Kind kind;
    int daysAway;
    bool keepsACopy;
};

class LedgerStoreAbsenceTest : public testing::TestWithParam<AbsenceCase> {};

// A full ledger of 400 days, used daily, then the machine off for a while: the first day back prunes a
// day, the second the days away; a weekend or a holiday of a month keeps no copy of the file, a year
// away keeps one, byte for byte, beside it. Either way the ledger keeps its 400 days.
TEST_P(LedgerStoreAbsenceTest, OnlyAnAbsenceOfMonthsKeepsACopyOfTheLedger) {
    const AbsenceCase& param = GetParam();
    QTemporaryDir tmp;
    const QString file = tmp.path() + "/" + fileName(param.kind);
    FakeClocks c;
    const Date last = c.now;
    writeBytes(file, bookedEveryDay(param.kind, 400, last, c.calendar));

    c.now = c.calendar.addingDays(param.daysAway + 1, last);
    useOn(param.kind, c, tmp.path());
    EXPECT_EQ(filesKeptFromPrunes(tmp.path()), QStringList()) << "the first day back";
    const QByteArray beforeTheSecondDay = readBytes(file);
    for (const int day : {2, 3}) {
        c.now = c.calendar.addingDays(param.daysAway + day, last);
        useOn(param.kind, c, tmp.path());
    }

    const QStringList kept = filesKeptFromPrunes(tmp.path());
    if (param.keepsACopy) {
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(kept[0], fileName(param.kind) + ".pruned-" +
                               QString::fromStdString(StatsLedger::dayKey(
                                   c.calendar.addingDays(param.daysAway + 2, last), c.calendar)));
        EXPECT_EQ(readBytes(tmp.path() + "/" + kept[0]), beforeTheSecondDay);
    } else {
        EXPECT_EQ(kept, QStringList());
    }
    const std::vector<std::string> days = daysIn(param.kind, file);
    ASSERT_FALSE(days.empty());
    EXPECT_LE(days.size(), 400U);
    EXPECT_EQ(days.front(), StatsLedger::dayKey(c.calendar.addingDays(-399, c.now), c.calendar));
}

INSTANTIATE_TEST_SUITE_P(Absences, LedgerStoreAbsenceTest,
                         testing::Values(AbsenceCase{"StatsTwoDays", Kind::stats, 2, false},
                                         AbsenceCase{"StatsThreeDays", Kind::stats, 3, false},
                                         AbsenceCase{"StatsTwoWeeks", Kind::stats, 14, false},
                                         AbsenceCase{"StatsAMonth", Kind::stats, 30, false},
                                         AbsenceCase{"StatsAYear", Kind::stats, 365, true},
                                         AbsenceCase{"VitalsTwoDays", Kind::vitals, 2, false},
                                         AbsenceCase{"VitalsThreeDays", Kind::vitals, 3, false},
                                         AbsenceCase{"VitalsTwoWeeks", Kind::vitals, 14, false},
                                         AbsenceCase{"VitalsAMonth", Kind::vitals, 30, false},
                                         AbsenceCase{"VitalsAYear", Kind::vitals, 365, true}),
                         [](const testing::TestParamInfo<AbsenceCase>& info) {
                             return std::string(info.param.name);
                         });

// Reset through the writer the saves use: the saves under way, one keeping a copy before a prune, end
// before the reset is noted, and the reset removes that copy with the kept original and the file moved
// aside. The other ledger's copies are its own.
TEST(LedgerStoreTest, ResetRemovesTheCopiesAfterTheWritesPostedBeforeIt) {
    QTemporaryDir tmp;
    const QString file = tmp.path() + "/stats.json";
    FakeClocks c;
    const Date real = c.now;
    writeBytes(file, bookedEveryDay(Kind::stats, 30, real, c.calendar));
    writeBytes(file + ".original-2026-01-02", bookedEveryDay(Kind::stats, 10, real, c.calendar));
    writeBytes(file + ".unreadable-2026-01-03", "{\"days\": ");
    writeBytes(file + ".pruned-2025-12-01-2", bookedEveryDay(Kind::stats, 5, real, c.calendar));
    writeBytes(tmp.path() + "/vitals.json.pruned-2026-01-02", "vitals");

    const auto writer = std::make_shared<SerialWriter>();
    c.now = c.calendar.addingDays(730, real);
    StatsStore store(400, c.clocks(), tmp.path(), writer);
    store.ledger().addActive(60, c.now, c.calendar);
    store.setDirty(true);
    store.save();
    c.now = c.calendar.addingDays(1, c.now);
    store.ledger().addActive(60, c.now, c.calendar);
    store.pruneIfNewDay(c.now);
    store.save();
    store.finishWrites();
    store.reset(LedgerFile::noteReset({file}));
    store.finishWrites();

    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(
        QDir(tmp.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        (QStringList{"stats.json", "vitals.json.pruned-2026-01-02"}));
    EXPECT_EQ(daysIn(Kind::stats, file), std::vector<std::string>());
}

// The steps of a reset of both ledgers in the order the app takes them (AppModel::resetStats): the note
// naming both, then for each ledger its copies removed, its file written emptied and the ledger taken out
// of the note, which goes with the last.
enum class ResetStep {
    noted,
    statsCopiesRemoved,
    statsEmptied,
    statsStruck,
    vitalsCopiesRemoved,
    vitalsEmptied,
    vitalsStruck
};

class LedgerStoreResetCutShortTest : public testing::TestWithParam<ResetStep> {};

// Both ledgers and their copies as they stand long before a reset.
void fillBeforeAReset(const QString& folder, FakeClocks& c) {
    for (const Kind kind : {Kind::stats, Kind::vitals}) {
        const QString path = folder + "/" + fileName(kind);
        writeBytes(path, bookedEveryDay(kind, 30, c.now, c.calendar));
        writeBytes(path + ".pruned-2026-01-10", bookedEveryDay(kind, 5, c.calendar.addingDays(-60, c.now), c.calendar));
        writeBytes(path + ".unreadable-2026-02-01", "{\"days\": ");
        for (const char* suffix : {"", ".pruned-2026-01-10", ".unreadable-2026-02-01"}) {
            setAge(path + suffix, 100);
        }
    }
}

// A reset ended after each of its steps (the child process stops there, as a kill would stop it: nothing
// after runs) finishes whole at the next start: both ledgers load empty of the days before it, the copies
// made before it are gone, and the note goes with the first saves. What that start books and the copies
// made since are kept by the start after it.
TEST_P(LedgerStoreResetCutShortTest, TheNextStartFinishesTheResetWhole) {
    QTemporaryDir tmp;
    const QString folder = tmp.path();
    const QString stats = folder + "/stats.json";
    const QString vitals = folder + "/vitals.json";
    FakeClocks c;
    fillBeforeAReset(folder, c);

    const int status = inChildWithin(60, [&] {
        const std::optional<LedgerFile::ResetNote> note = LedgerFile::noteReset({stats, vitals});
        if (!note) {
            return 10;
        }
        LedgerFile statsFile(stats, StatsLedger().toJson());
        LedgerFile vitalsFile(vitals, VitalsLedger().toJson());
        // The first step of a write under the note, as a stop inside the write leaves it.
        const auto emptied = [](const QString& path, const json::Json& empty) {
            return SafeFile::write(path, QByteArray::fromStdString(empty.dump()));
        };
        const std::vector<std::pair<ResetStep, std::function<bool()>>> steps{
            {ResetStep::statsCopiesRemoved, [&] { return (statsFile.dropCopies(*note), true); }},
            {ResetStep::statsEmptied, [&] { return emptied(stats, StatsLedger().toJson()); }},
            {ResetStep::statsStruck, [&] { return statsFile.write(StatsLedger().toJson()); }},
            {ResetStep::vitalsCopiesRemoved, [&] { return (vitalsFile.dropCopies(*note), true); }},
            {ResetStep::vitalsEmptied, [&] { return emptied(vitals, VitalsLedger().toJson()); }},
            {ResetStep::vitalsStruck, [&] { return vitalsFile.write(VitalsLedger().toJson()); }},
        };
        for (const auto& [step, take] : steps) {
            if (step > GetParam()) {
                break;
            }
            if (!take()) {
                return 11;
            }
        }
        return 0;
    });
    ASSERT_EQ(status, 0);
    const QString note = stats + ".reset-unfinished";
    EXPECT_EQ(QFileInfo::exists(note), GetParam() != ResetStep::vitalsStruck);
    const auto entries = [&] {
        return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    };
    const std::vector<std::string> today{StatsLedger::dayKey(c.now, c.calendar)};
    {
        StatsStore statsStore(400, c.clocks(), folder);
        VitalsStore vitalsStore(400, c.clocks(), folder);
        EXPECT_TRUE(statsStore.ledger().days.empty());
        EXPECT_TRUE(vitalsStore.ledger().days.empty());
        statsStore.ledger().addActive(60, c.now, c.calendar);
        statsStore.setDirty(true);
        statsStore.save();
        vitalsStore.record(sampleAt(c.now), apps, 5);
        vitalsStore.save();
        EXPECT_EQ(entries(), (QStringList{"stats.json", "vitals.json"}));
    }
    EXPECT_EQ(daysIn(Kind::stats, stats), today);
    EXPECT_EQ(daysIn(Kind::vitals, vitals), today);

    writeBytes(stats + ".unreadable-2026-03-05", "made after the reset");
    const StatsStore statsStore(400, c.clocks(), folder);
    const VitalsStore vitalsStore(400, c.clocks(), folder);
    EXPECT_EQ(statsStore.ledger().days.size(), 1U);
    EXPECT_EQ(vitalsStore.ledger().days.size(), 1U);
    EXPECT_EQ(readBytes(stats + ".unreadable-2026-03-05"), "made after the reset");
}

std::string stepName(const testing::TestParamInfo<ResetStep>& info) {
    static const std::vector<std::string> names{"Noted",        "StatsCopiesRemoved",  "StatsEmptied",
                                                "StatsStruck",  "VitalsCopiesRemoved", "VitalsEmptied",
                                                "VitalsStruck"};
    return names.at(static_cast<std::size_t>(info.param));
}

INSTANTIATE_TEST_SUITE_P(EachStep, LedgerStoreResetCutShortTest,
                         testing::Values(ResetStep::noted, ResetStep::statsCopiesRemoved,
                                         ResetStep::statsEmptied, ResetStep::statsStruck,
                                         ResetStep::vitalsCopiesRemoved, ResetStep::vitalsEmptied,
                                         ResetStep::vitalsStruck),
                         stepName);

// A reset cut short, its note dated ahead of the file system's clock (the clock set back since): the first
// start empties both ledgers, and what it books is kept by the next start, whose files are still stamped
// before the note. The note goes with the first start's saves. The note as this version writes it, and as
// the version before wrote it (no heading, judged by file times once).
TEST(LedgerStoreTest, AResetCutShortSettlesUnderAClockSetBack) {
    for (const QByteArray& noted : {QByteArray("halvrick reset 2\nstats.json\nvitals.json\n"),
                                   QByteArray("stats.json\nvitals.json\n")}) {
        QTemporaryDir tmp;
        const QString folder = tmp.path();
        const QString note = folder + "/stats.json.reset-unfinished";
        FakeClocks c;
        fillBeforeAReset(folder, c);
        writeBytes(note, noted);
        setAge(note, -3600);

        for (int start = 0; start < 3; ++start) {
            StatsStore statsStore(400, c.clocks(), folder);
            VitalsStore vitalsStore(400, c.clocks(), folder);
            EXPECT_EQ(statsStore.ledger().days.size(), start == 0 ? 0U : 1U) << noted.constData() << start;
            EXPECT_EQ(vitalsStore.ledger().days.size(), start == 0 ? 0U : 1U) << noted.constData() << start;
            statsStore.ledger().addActive(60, c.now, c.calendar);
            statsStore.setDirty(true);
            statsStore.save();
            vitalsStore.record(sampleAt(c.now), apps, 5);
            vitalsStore.save();
            EXPECT_FALSE(QFileInfo::exists(note)) << noted.constData() << start;
            EXPECT_EQ(filesSetAside(folder), QStringList()) << noted.constData() << start;
            EXPECT_EQ(filesKeptFromPrunes(folder), QStringList()) << noted.constData() << start;
        }
        EXPECT_EQ(daysIn(Kind::stats, folder + "/stats.json").size(), 1U);
    }
}

// A reset's note the data folder refuses to rewrite, the ledgers linked into a folder that takes writes:
// a start under it writes the ledgers emptied and no further, so no later start empties a day booked since,
// and the booked time stays to be saved; once the note can be rewritten the saves go through, the note
// goes, and the next start keeps what was booked.
TEST(LedgerStoreTest, ANoteThatCannotBeRewrittenLetsNoDayBookedSinceOnDisk) {
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/data";
    const QString elsewhere = tmp.path() + "/elsewhere";
    const QString stats = folder + "/stats.json";
    const QString vitals = folder + "/vitals.json";
    FakeClocks c;
    fillBeforeAReset(elsewhere, c);
    // Open to the other user the refusing child may run as.
    ASSERT_TRUE(QFile::setPermissions(elsewhere, QFile::Permissions(0x7777)));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(elsewhere + "/stats.json", stats));
    ASSERT_TRUE(QFile::link(elsewhere + "/vitals.json", vitals));
    ASSERT_TRUE(LedgerFile::noteReset({stats, vitals}));
    const QByteArray noted = readBytes(stats + ".reset-unfinished");

    const auto bookAndSave = [&](StatsStore& statsStore, VitalsStore& vitalsStore) {
        statsStore.ledger().addActive(60, c.now, c.calendar);
        statsStore.setDirty(true);
        statsStore.save();
        vitalsStore.record(sampleAt(c.now), apps, 5);
        vitalsStore.save();
    };
    const int status = inChildWithFolderReadOnly(folder, [&] {
        for (int start = 0; start < 2; ++start) {
            StatsStore statsStore(400, c.clocks(), folder);
            VitalsStore vitalsStore(400, c.clocks(), folder);
            if (!statsStore.ledger().days.empty() || !vitalsStore.ledger().days.empty()) {
                return 20 + start;
            }
            bookAndSave(statsStore, vitalsStore);
            if (!statsStore.isDirty() || !vitalsStore.isDirty() || !daysIn(Kind::stats, stats).empty() ||
                !daysIn(Kind::vitals, vitals).empty()) {
                return 22 + start;
            }
        }
        return readBytes(stats + ".reset-unfinished") == noted ? 0 : 24;
    });
    ASSERT_EQ(status, 0);

    {
        StatsStore statsStore(400, c.clocks(), folder);
        VitalsStore vitalsStore(400, c.clocks(), folder);
        EXPECT_TRUE(statsStore.ledger().days.empty());
        bookAndSave(statsStore, vitalsStore);
        EXPECT_FALSE(statsStore.isDirty());
        EXPECT_FALSE(vitalsStore.isDirty());
    }
    EXPECT_FALSE(QFileInfo::exists(stats + ".reset-unfinished"));
    const StatsStore statsStore(400, c.clocks(), folder);
    const VitalsStore vitalsStore(400, c.clocks(), folder);
    EXPECT_EQ(statsStore.ledger().days.size(), 1U);
    EXPECT_EQ(vitalsStore.ledger().days.size(), 1U);
}

// A whole reset of the version before, whose note could not be removed (it named both ledgers until then):
// each start after it keeps the days booked since and the files made since, the copy of an unreadable
// ledger too, and the note goes once it can.
TEST(LedgerStoreTest, ANoteThatStaysRepeatsNoReset) {
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/data";
    const QString stats = folder + "/stats.json";
    const QString vitals = folder + "/vitals.json";
    const QString note = stats + ".reset-unfinished";
    FakeClocks c;
    writeBytes(note, "stats.json\nvitals.json\n");
    setAge(note, 50);
    writeBytes(stats, bookedEveryDay(Kind::stats, 2, c.now, c.calendar));
    writeBytes(vitals, bookedEveryDay(Kind::vitals, 2, c.now, c.calendar));
    writeBytes(stats + ".unreadable-2026-03-04", "the only copy of a ledger written after the reset");

    const auto starts = [&] {
        const StatsStore statsStore(400, c.clocks(), folder);
        const VitalsStore vitalsStore(400, c.clocks(), folder);
        return statsStore.ledger().days.size() == 2 && vitalsStore.ledger().days.size() == 2;
    };
    const int status = inChildWithFolderReadOnly(folder, [&] {
        for (int start = 0; start < 2; ++start) {
            if (!starts()) {
                return 20 + start;
            }
        }
        return QFileInfo::exists(note) ? 0 : 22;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(readBytes(stats + ".unreadable-2026-03-04"), "the only copy of a ledger written after the reset");

    EXPECT_TRUE(starts());
    EXPECT_FALSE(QFileInfo::exists(note));
    EXPECT_TRUE(QFileInfo::exists(stats + ".unreadable-2026-03-04"));
}

} // namespace
} // namespace halvrick
