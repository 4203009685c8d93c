/*
 * Tests VitalsStore, which keeps a VitalsLedger in vitals.json inside its folder. At construction
 * it loads the file and prunes it. Each recorded sample books into the ledger, and a save follows
 * when at least a minute has passed on the monotonic clock. The first sample of a new day prunes
 * again, and a prune that would drop days under a clock far ahead keeps the old file beside the
 * new one. Unreadable files are set aside, unwritable folders and full disks fail quietly, and a
 * kill during a save leaves a file that decodes. The first constructor argument bounds how many
 * days are kept: with 1 only today stays, with 3 three days. FakeClocks supplies a fixed wall
 * clock, calendar and monotonic tick, and recordAfter moves the wall and monotonic clocks together
 * before each sample.
 */
#include "model/VitalsStore.h"

#include "StoreTestSupport.h"
#include "core/Bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace halvrick {
namespace {

using namespace testing_support;

// The fixture files come from the folder that the build names in HALVRICK_TEST_DATA.
const QString fixtures = QStringLiteral(HALVRICK_TEST_DATA "/vitals");

// Decimal, not 2^30: 17 * GB below is 17 000 000 000 bytes.
constexpr std::uint64_t GB = 1'000'000'000;

// Decodes the file as a load would read it. A missing or non-regular file reaches the parser as no
// bytes at all, and any exception passes to the caller, which is what the kill test's
// ASSERT_NO_THROW watches for.
VitalsLedger decodeFile(const QString& path) {
    const QByteArray bytes = readBytes(path);
    return VitalsLedger::fromJson(
        json::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

VitalsLedger fixtureLedger() {
    return decodeFile(fixtures + "/vitals.json");
}

// Only the date and the memory used vary between samples; total memory, cache, swap, pressure and
// both storage figures stay fixed.
MachineVitals sample(Date at, std::uint64_t memoryUsed = 6 * GB) {
    return {at, 32 * GB, memoryUsed, 2 * GB, 0, MemoryPressure::normal, 500 * GB, 200 * GB};
}

const std::vector<AppMemory> apps{{"code", "code", 1 * GB}};

// The sample's date and the monotonic clock move on together, as they do in the app.
void recordAfter(VitalsStore& store, FakeClocks& c, double seconds, std::uint64_t memoryUsed = 6 * GB) {
    c.now = c.now + seconds;
    // duration_cast truncates towards zero, so any fraction finer than the monotonic clock's unit
    // is dropped from the tick, while the wall clock keeps it.
    c.tick += std::chrono::duration_cast<LedgerFile::MonotonicTime::duration>(
        std::chrono::duration<double>(seconds));
    store.record(sample(c.now, memoryUsed), apps, seconds);
}

TEST(VitalsStoreTest, FirstSampleAfterLaunchCreatesTheFolderAndWritesTheFile) {
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/share/Halvrick";
    FakeClocks c;
    // Building the store creates the folder and prunes for the launch. That prune leaves it dirty
    // before any sample, yet no file is written.
    VitalsStore store(400, c.clocks(), folder);
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(store.fileURL(), folder + "/vitals.json");
    EXPECT_EQ(store.ledger(), VitalsLedger());
    EXPECT_TRUE(store.isDirty()) << "the launch's pruning";
    EXPECT_EQ(store.lastPruneDay(), "2026-03-05");
    EXPECT_FALSE(QFile::exists(folder + "/vitals.json"));

    // The first sample saves at once because nothing has been saved yet, and lastSave becomes the
    // current tick.
    store.record(sample(c.now), apps, 5);
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(store.lastSave(), c.tick);
    const VitalsLedger onDisk = decodeFile(folder + "/vitals.json");
    EXPECT_EQ(onDisk, store.ledger());
    ASSERT_EQ(onDisk.snapshots.size(), 1u);
    EXPECT_EQ(onDisk.days.at("2026-03-05").peakMemoryUsed, 6 * GB);
    EXPECT_EQ(onDisk.days.at("2026-03-05").apps.at("code").peakBytes, 1 * GB);

    // Nothing recorded since: nothing written.
    ASSERT_TRUE(QFile::remove(folder + "/vitals.json"));
    // With nothing recorded the store is clean, so an explicit save writes nothing, even though
    // the file is gone.
    store.save();
    EXPECT_FALSE(QFile::exists(folder + "/vitals.json"));
}

TEST(VitalsStoreTest, LoadsTheFileAndPrunesDaysAndSnapshots) {
    QTemporaryDir tmp;
    writeBytes(tmp.path() + "/vitals.json", readBytes(fixtures + "/vitals.json"));
    FakeClocks c;
    VitalsLedger expected = fixtureLedger();
    ASSERT_EQ(expected.snapshots.size(), 3u);
    // 2026-02-18 lies before the 14 days of snapshots that end today.
    expected.snapshots.erase(expected.snapshots.begin());
    // With 400 days kept, every fixture day stays; only the snapshot outside the 14 days goes.
    EXPECT_EQ(VitalsStore(400, c.clocks(), tmp.path()).ledger(), expected);

    // Keeping one day drops 03-04 and leaves the events alone. The prune makes the store dirty,
    // and saveIfDue writes it because no save has happened yet.
    VitalsStore store(1, c.clocks(), tmp.path());
    expected.days.erase("2026-03-04");
    EXPECT_EQ(store.ledger(), expected);
    EXPECT_EQ(store.ledger().events, fixtureLedger().events);
    EXPECT_TRUE(store.isDirty());
    store.saveIfDue();
    EXPECT_EQ(decodeFile(tmp.path() + "/vitals.json"), expected);
}

TEST(VitalsStoreTest, SamplesFiveSecondsApartWriteAtMostOncePerMinute) {
    QTemporaryDir tmp;
    const QString file = tmp.path() + "/vitals.json";
    FakeClocks c;
    VitalsStore store(400, c.clocks(), tmp.path());
    store.record(sample(c.now), apps, 5);
    const QByteArray first = readBytes(file);
    ASSERT_FALSE(first.isEmpty());

    // The first sample saved at 0 s. Samples 1 to 11 arrive at 5 to 55 s and leave the file alone,
    // each raising the peak to 6 + i GB.
    for (int i = 1; i < 12; ++i) {
        recordAfter(store, c, 5, (6 + static_cast<std::uint64_t>(i)) * GB);
        EXPECT_EQ(readBytes(file), first) << "sample " << i;
    }
    EXPECT_TRUE(store.isDirty());
    // At 60 s the save is due. The peak on disk is 17 GB from sample 11, which this 6 GB sample
    // does not lower.
    recordAfter(store, c, 5);
    EXPECT_FALSE(store.isDirty());
    const VitalsLedger onDisk = decodeFile(file);
    EXPECT_EQ(onDisk.days.at("2026-03-05").peakMemoryUsed, 17 * GB);
    // One snapshot per 900 s.
    EXPECT_EQ(onDisk.snapshots.size(), 1u);

    // A wall clock set back plays no part: the minute is counted on the monotonic clock.
    const QByteArray second = readBytes(file);
    // The wall clock goes back two hours while the tick still moves on. A sample 30 s after the
    // save writes nothing, and the next one, at 60 s, writes.
    c.now = c.now - 7200;
    recordAfter(store, c, 30);
    EXPECT_EQ(readBytes(file), second);
    recordAfter(store, c, 30);
    EXPECT_FALSE(store.isDirty());
    EXPECT_NE(readBytes(file), second);

    // A monotonic reading earlier than the last save never stalls saving.
    recordAfter(store, c, 5);
    // The tick now lies an hour before the last save. The store saves at once and takes this
    // earlier tick as lastSave, instead of waiting for the tick to catch up.
    c.tick -= 3600s;
    store.record(sample(c.now), apps, 5);
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(store.lastSave(), c.tick);
}

TEST(VitalsStoreTest, FirstSampleAfterMidnightPrunesDaysAndSnapshots) {
    QTemporaryDir tmp;
    FakeClocks c;
    VitalsLedger seeded;
    // A day and a snapshot for today and for 1, 2, 14 and 15 days back; the reverse puts the
    // snapshots oldest first. At the launch, keeping 3 days leaves today, 1 and 2 days back. The
    // 15-day-old snapshot goes and four remain.
    for (const int back : {0, 1, 2, 14, 15}) {
        const MachineVitals old = sample(c.calendar.addingDays(-back, c.now));
        seeded.record(old, apps, 5, c.calendar);
        seeded.snapshots.push_back(old.snapshot());
    }
    std::reverse(seeded.snapshots.begin(), seeded.snapshots.end());
    writeBytes(tmp.path() + "/vitals.json", QByteArray::fromStdString(seeded.toJson().dump()));

    VitalsStore store(3, c.clocks(), tmp.path());
    EXPECT_EQ(store.ledger().days.size(), 3u);
    EXPECT_EQ(store.ledger().snapshots.size(), 4u);
    recordAfter(store, c, 5);
    EXPECT_EQ(store.ledger().snapshots.size(), 4u) << "the newest snapshot is 5 s old";

    // From 15:00:05 to 00:00:30 the next day is 32 425 s, far more than the 900 s between
    // snapshots, so this sample also takes a snapshot while the new day prunes the old one.
    const double toMidnight = c.calendar.date(2026, 3, 6, 0, 0, 30) - c.now;
    recordAfter(store, c, toMidnight);
    EXPECT_EQ(store.lastPruneDay(), "2026-03-06");
    EXPECT_FALSE(store.isDirty());
    const VitalsLedger onDisk = decodeFile(tmp.path() + "/vitals.json");
    std::vector<std::string> days;
    for (const auto& [key, day] : onDisk.days) {
        days.push_back(key);
    }
    // Three days are kept, so 03-03 goes and the new day 03-06 joins.
    EXPECT_EQ(days, (std::vector<std::string>{"2026-03-04", "2026-03-05", "2026-03-06"}));
    // Snapshots from 2026-02-20 on: the one 14 days before 03-05 goes; 0, 1, 2 days back and the new one
    // stay.
    ASSERT_EQ(onDisk.snapshots.size(), 4u);
    EXPECT_EQ(onDisk.snapshots.front().date, c.calendar.addingDays(-2, c.calendar.date(2026, 3, 5, 15)));
    EXPECT_EQ(onDisk.snapshots.back().date, c.now);
}

// A sample dated 500 days ahead, while running and at a launch under that clock, removes no day and no
// snapshot: after the clock is back, a save and a load, all seven days and their snapshots are there.
TEST(VitalsStoreTest, AClockSetFarAheadPrunesNoHistory) {
    QTemporaryDir tmp;
    FakeClocks c;
    const Date real = c.now;
    VitalsLedger seeded;
    // Seven days ending today, oldest first, each with its snapshot.
    for (int back = 6; back >= 0; --back) {
        const MachineVitals old = sample(c.calendar.addingDays(-back, real));
        seeded.record(old, apps, 5, c.calendar);
        seeded.snapshots.push_back(old.snapshot());
    }
    writeBytes(tmp.path() + "/vitals.json", QByteArray::fromStdString(seeded.toJson().dump()));

    {
        VitalsStore store(400, c.clocks(), tmp.path());
        // A sample 500 days ahead is saved at once, since a minute has passed on the tick as well,
        // and no day or snapshot is pruned for it.
        recordAfter(store, c, 500 * 86400.0);
        EXPECT_FALSE(store.isDirty());
        // The wall clock returns to today while the tick keeps the 500 days it moved, so the save
        // 60 s later is due.
        c.now = real + 60;
        recordAfter(store, c, 60);
        EXPECT_FALSE(store.isDirty());
        // The snapshot series goes on.
        const std::size_t before = store.ledger().snapshots.size();
        recordAfter(store, c, 900);
        EXPECT_EQ(store.ledger().snapshots.size(), before + 1);
    }
    // A launch under the far clock saves without pruning.
    c.now = c.calendar.addingDays(500, real);
    VitalsStore(400, c.clocks(), tmp.path()).save();

    c.now = real + 300;
    const VitalsLedger loaded = VitalsStore(400, c.clocks(), tmp.path()).ledger();
    EXPECT_EQ(loaded, decodeFile(tmp.path() + "/vitals.json"));
    for (const auto& [key, day] : seeded.days) {
        EXPECT_TRUE(loaded.days.contains(key)) << key;
    }
    // The seven seeded days plus the day 500 days ahead; the later samples fall on today, which is
    // already there.
    EXPECT_EQ(loaded.days.size(), 8u);
    ASSERT_EQ(loaded.snapshots.size(), 9u);
    EXPECT_TRUE(std::equal(seeded.snapshots.begin(), seeded.snapshots.end(), loaded.snapshots.begin()));
}

// Samples under a clock two years ahead, across its midnight, would prune a month of real days: the file
// as it was is kept byte for byte beside the ledger before the pruned ledger replaces it.
TEST(VitalsStoreTest, AClockFarAheadAcrossItsMidnightKeepsEveryRealDayBesideTheLedger) {
    QTemporaryDir tmp;
    const QString file = tmp.path() + "/vitals.json";
    FakeClocks c;
    const Date real = c.now;
    VitalsLedger month;
    for (int back = 29; back >= 0; --back) {
        // Thirty days ending today, with peaks cycling from 6 to 9 GB, and no snapshots.
        month.record(sample(c.calendar.addingDays(-back, real), (6 + back % 4) * GB), apps, 5, c.calendar);
    }
    writeBytes(file, QByteArray::fromStdString(month.toJson().dump()));

    // Two years ahead, the first sample stays within the clock's own day and prunes nothing, so no
    // copy is kept yet.
    c.now = c.calendar.addingDays(730, real);
    VitalsStore store(400, c.clocks(), tmp.path());
    store.record(sample(c.now), apps, 5);
    EXPECT_FALSE(store.isDirty());
    const QByteArray beforeThePrune = readBytes(file);
    EXPECT_EQ(filesKeptFromPrunes(tmp.path()), QStringList());

    // The next day under that clock prunes down to the two days 730 and 731 ahead, and first keeps
    // the file as it was.
    c.now = c.calendar.addingDays(731, real);
    recordAfter(store, c, 60);
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(decodeFile(file).days.size(), 2u);
    const QString kept =
        "vitals.json.pruned-" + QString::fromStdString(StatsLedger::dayKey(c.now, c.calendar));
    ASSERT_EQ(filesKeptFromPrunes(tmp.path()), QStringList{kept});
    EXPECT_EQ(readBytes(tmp.path() + "/" + kept), beforeThePrune);
    const VitalsLedger keptLedger = decodeFile(tmp.path() + "/" + kept);
    for (const auto& [key, day] : month.days) {
        ASSERT_TRUE(keptLedger.days.contains(key)) << key;
        EXPECT_EQ(keptLedger.days.at(key), day) << key;
    }
}

TEST(VitalsStoreTest, ResetWritesAtOnce) {
    QTemporaryDir tmp;
    writeBytes(tmp.path() + "/vitals.json", readBytes(fixtures + "/vitals.json"));
    FakeClocks c;
    VitalsStore store(400, c.clocks(), tmp.path());
    store.saveIfDue();
    // Only one second after the last save, well within the minute, yet the reset still writes.
    c.tick += 1s;
    store.reset(LedgerFile::noteReset({tmp.path() + "/vitals.json"}));
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(decodeFile(tmp.path() + "/vitals.json"), VitalsLedger());
    // No temporary, marker or hidden file remains beside the ledger.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"vitals.json"});
}

// The name becomes the instance's suffix. The bytes are made inside each test, so every fixture
// file is read when its own case runs.
struct LossCase {
    const char* name;
    std::function<QByteArray()> bytes;
};

class VitalsStoreLossTest : public testing::TestWithParam<LossCase> {};

// The user's history is never thrown away: the broken file is kept beside the new one.
TEST_P(VitalsStoreLossTest, ABrokenFileIsKeptAsideAndTheStoreStartsEmpty) {
    QTemporaryDir tmp;
    const QString file = tmp.path() + "/vitals.json";
    const QByteArray broken = GetParam().bytes();
    writeBytes(file, broken);
    FakeClocks c;

    // The broken file is renamed with the day key of the fake clock, 2026-03-05, and the store
    // starts empty.
    VitalsStore store(400, c.clocks(), tmp.path());
    EXPECT_EQ(store.ledger(), VitalsLedger());
    EXPECT_EQ(readBytes(file + ".unreadable-2026-03-05"), broken);

    store.record(sample(c.now), apps, 5);
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(decodeFile(file), store.ledger());
    EXPECT_EQ(readBytes(file + ".unreadable-2026-03-05"), broken);
    EXPECT_EQ(filesSetAside(tmp.path()).size(), 1);
    // A later launch loads the new file and leaves the set-aside copy untouched.
    EXPECT_EQ(VitalsStore(400, c.clocks(), tmp.path()).ledger(), store.ledger());
}

INSTANTIATE_TEST_SUITE_P(
    Files, VitalsStoreLossTest,
    testing::Values(LossCase{"Truncated",
                             [] {
                                 // The first half of a valid file, a document cut off part way.
                                 const QByteArray whole = readBytes(fixtures + "/vitals.json");
                                 return whole.left(whole.size() / 2);
                             }},
                    LossCase{"Garbage", garbageBytes},
                    LossCase{"WrongTypeInOneField", [] { return readBytes(fixtures + "/wrong-type.json"); }},
                    LossCase{"DatesAsText", [] { return readBytes(fixtures + "/iso-dates.json"); }},
                    LossCase{"EmptyObject", [] { return QByteArray("{}"); }},
                    LossCase{"EmptyFile", [] { return QByteArray(); }}),
    [](const testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

TEST(VitalsStoreTest, UnwritableFolderFailsQuietlyAndTheSaveRetriesAMinuteLater) {
    QTemporaryDir tmp;
    // A regular file where the data folder should be stops every write, even for root.
    const QString blocker = tmp.path() + "/share";
    writeBytes(blocker, "not a folder");
    const QString folder = blocker + "/Halvrick";
    FakeClocks c;
    VitalsStore store(400, c.clocks(), folder);

    // The write fails because a file stands where a folder is needed: the store stays dirty and
    // has no lastSave.
    store.record(sample(c.now), apps, 5);
    EXPECT_TRUE(store.isDirty());
    EXPECT_FALSE(store.lastSave());
    // Five seconds after the failure no retry is made, and the blocker keeps its bytes.
    recordAfter(store, c, 5, 9 * GB);
    EXPECT_TRUE(store.isDirty());
    EXPECT_EQ(readBytes(blocker), "not a folder");

    // Samples every 5 s, with no successful save yet, still wait a minute from the failure.
    ASSERT_TRUE(QFile::remove(blocker));
    // Samples at 10 to 55 s after the failure still wait, even though no save has ever succeeded.
    for (int sampleAt = 10; sampleAt < 60; sampleAt += 5) {
        recordAfter(store, c, 5);
        ASSERT_TRUE(store.isDirty()) << sampleAt;
    }
    // Sixty seconds after the failure the retry succeeds and writes the 9 GB peak booked at 5 s.
    recordAfter(store, c, 5);
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(store.lastSave(), c.tick);
    EXPECT_EQ(decodeFile(folder + "/vitals.json").days.at("2026-03-05").peakMemoryUsed, 9 * GB);
}

TEST(VitalsStoreTest, FullDisk_KeepsTheOldFileAndTheNextSaveSucceeds) {
    QTemporaryDir tmp;
    const QString file = tmp.path() + "/vitals.json";
    FakeClocks c;
    {
        VitalsStore seed(400, c.clocks(), tmp.path());
        seed.record(sample(c.now), apps, 5);
    }
    const QByteArray old = readBytes(file);
    ASSERT_FALSE(old.isEmpty());
    // The limit is half the old file's size, so the child cannot write a whole new file. The child
    // loads its own store from that file, and its exit code tells which check failed: 1 for the
    // failed save, 2 for the retry.
    const int status = inChildWithFileSizeLimit(old.size() / 2, [&](const std::function<void()>& lift) {
        VitalsStore store(400, c.clocks(), tmp.path());
        recordAfter(store, c, 5, 9 * GB);
        // A failed save must leave the store dirty, set no lastSave, and leave the old file with
        // the same bytes.
        if (!store.isDirty() || store.lastSave() || readBytes(file) != old) {
            return 1;
        }
        lift();
        recordAfter(store, c, 60, 9 * GB);
        return store.isDirty() ? 2 : 0;
    });
    EXPECT_EQ(status, 0);
    // The child's successful retry is what the parent reads back here.
    EXPECT_EQ(decodeFile(file).days.at("2026-03-05").peakMemoryUsed, 9 * GB);
}

TEST(VitalsStoreTest, WithoutAFolderTheLedgerLivesInMemory) {
    FakeClocks c;
    // Without a folder nothing can be saved, so every sample leaves the store dirty while the
    // ledger in memory holds it.
    VitalsStore store(400, c.clocks(), std::nullopt);
    EXPECT_FALSE(store.fileURL());
    store.record(sample(c.now), apps, 5);
    EXPECT_TRUE(store.isDirty());
    EXPECT_EQ(store.ledger().days.at("2026-03-05").peakMemoryUsed, 6 * GB);
}

TEST(VitalsStoreTest, DefaultFolderIsTheApplicationSupportFolder) {
    QTemporaryDir tmp;
    // The old value is put back right after construction, before any expectation runs, so a
    // failing check cannot leave the variable changed for later tests.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", tmp.path().toUtf8());
    FakeClocks c;
    const VitalsStore store(400, c.clocks());
    if (saved.isNull()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", saved);
    }
    EXPECT_EQ(store.fileURL(), tmp.path() + "/Halvrick/vitals.json");
}

// A process killed at any point of a long run of saves leaves a file that decodes, holding at least
// every save it had finished.
TEST(VitalsStoreKillTest, FileAlwaysDecodesAfterSigkillDuringSaves) {
    QTemporaryDir tmp;
    const QString file = tmp.path() + "/vitals.json";
    FakeClocks c;
    {
        // Months of days with many applications, so that each save takes a while.
        VitalsStore seed(400, c.clocks(), tmp.path());
        // 120 days of ten applications each, booked straight into the ledger so nothing is saved
        // until the one explicit save.
        for (int back = 0; back < 120; ++back) {
            std::vector<AppMemory> many;
            for (int app = 0; app < 10; ++app) {
                const std::string id = "/usr/share/applications/app" + std::to_string(app) + ".desktop";
                many.emplace_back(id, "App " + std::to_string(app), (app + 1) * GB);
            }
            seed.ledger().record(sample(c.calendar.addingDays(-back, c.now)), many, 5, c.calendar);
        }
        seed.save();
        ASSERT_FALSE(seed.isDirty());
    }

    constexpr int rounds = 10;
    for (int round = 0; round < rounds; ++round) {
        // Read from disk at the start of each round, so every round builds on what the last kill
        // left.
        const std::uint64_t peakBefore = decodeFile(file).days.at("2026-03-05").peakMemoryUsed;
        int finished = 0;
        killDuringSaves(
            [&]() -> SaveStep {
                // Each child loads the current file. The shared pointers keep the store and the
                // counter alive inside the returned step.
                auto store = std::make_shared<VitalsStore>(400, c.clocks(), tmp.path());
                auto used = std::make_shared<std::uint64_t>(peakBefore);
                return [store, used, &c] {
                    // Every sample a new peak, so each finished save shows on disk.
                    store->record(sample(c.now, ++*used), apps, 5);
                    store->save();
                    return !store->isDirty();
                };
            },
            round, rounds, finished);
        ASSERT_FALSE(HasFatalFailure());

        VitalsLedger onDisk;
        ASSERT_NO_THROW(onDisk = decodeFile(file)) << "round " << round;
        // Each finished save raised the peak by one, so the file holds at least peakBefore plus
        // that count, or more if the killed save also completed.
        EXPECT_GE(onDisk.days.at("2026-03-05").peakMemoryUsed, peakBefore + finished);
        EXPECT_EQ(onDisk.days.size(), 120u);
    }
    // Files are set aside only when a load finds the file broken, so after all rounds there must
    // be none.
    EXPECT_TRUE(filesSetAside(tmp.path()).isEmpty());
}

// Byte counts beyond the signed range and pressure time beyond a day decode, and are mended when the file
// is loaded: the folder that grew reads as grown, and the file is not rewritten for them.
TEST(VitalsStoreTest, FiguresOutOfRangeAreMendedWhileTheFileKeepsItsBytes) {
    QTemporaryDir tmp;
    const QByteArray original = readBytes(fixtures + "/out-of-range.json");
    writeBytes(tmp.path() + "/vitals.json", original);
    FakeClocks c;
    VitalsStore store(400, c.clocks(), tmp.path());
    EXPECT_EQ(store.mendedFigures(), 5U);
    EXPECT_EQ(readBytes(tmp.path() + "/vitals.json"), original);

    // Byte counts beyond the signed range are read as this largest signed value.
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const VitalsLedger& ledger = store.ledger();
    const VitalsDay today = ledger.day(c.now, c.calendar).value();
    EXPECT_EQ(today.peakMemoryUsed, largest);
    EXPECT_EQ(today.criticalSeconds, 90000);
    EXPECT_EQ(ledger.day(c.calendar.addingDays(-1, c.now), c.calendar)->warningSeconds, 0);
    EXPECT_EQ(ledger.snapshots.at(0).storageFree, largest);

    const std::vector<FolderGrowth> growth = ledger.folderGrowth(c.now, 250'000'000, 4, c.calendar);
    ASSERT_EQ(growth.size(), 1U);
    EXPECT_TRUE(growth[0].isGrowth());
    // 9 223 372 TB, in units of 10^12 bytes, matches a delta near the signed maximum of about 9.22
    // × 10^18 bytes, with the remainder dropped.
    EXPECT_EQ(Bytes::change(growth[0].delta(), true), "+9223372 TB");
}

} // namespace
} // namespace halvrick
