/*
 * Exercises VitalsLedger, which folds machine samples into one VitalsDay per local calendar day,
 * keyed by the date in the calendar passed in. It also keeps a date-ordered, spaced series of
 * snapshots, a capped event log that merges repeats, and per-day folder sizes. Queries look up a
 * day, its app peaks, the nearest snapshot, or folder changes against earlier days. prune trims by
 * age, reset empties the ledger, and the ledger round-trips through JSON, after which mendFigures
 * clamps figures that the decoder accepted but the ledger cannot use.
 */
#include "core/VitalsLedger.h"

#include "core/Error.h"

#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace halvrick {
namespace {

// Berlin keeps local day boundaries an hour or two away from UTC ones.
const Calendar berlin("Europe/Berlin");

// Gives local Berlin time, at noon by default, so that a date sits well inside its day.
Date at(int y, int mo, int d, int h = 12, int mi = 0) {
    return berlin.date(y, mo, d, h, mi);
}

// Memory total is fixed at 16 GiB; the defaults give 4 GiB used, no swap, normal pressure and a 1
// TB disk that is half free.
MachineVitals sample(Date date, std::uint64_t memoryUsed = 4ull << 30, std::uint64_t swap = 0,
                     MemoryPressure pressure = MemoryPressure::normal,
                     std::uint64_t storageTotal = 1'000'000'000'000,
                     std::uint64_t storageFree = 500'000'000'000) {
    return MachineVitals{.date = date,
                         .memoryTotal = 16ull << 30,
                         .memoryUsed = memoryUsed,
                         .memoryCached = 0,
                         .swapUsed = swap,
                         .pressure = pressure,
                         .storageTotal = storageTotal,
                         .storageFree = storageFree};
}

// Shared by every test, so the values it yields depend on how many calls came before.
std::size_t counter = 0;
// Returns 0, 1, …, n − 1 in turn; recordEvent draws from it, and events that stay separate still
// end up with distinct ids.
std::size_t counting(std::size_t n) {
    return counter++ % n;
}

TEST(VitalsLedgerTest, RecordFoldsSamplesIntoTheLocalDay) {
    VitalsLedger ledger;
    // 23:30 UTC on 31 March is already 1 April in Berlin.
    const Date lateUtc = Calendar("UTC").date(2026, 3, 31, 23, 30);
    // record returns the key of the day it touched, which here is the Berlin date.
    EXPECT_EQ(
        ledger.record(sample(lateUtc, 5ull << 30, 100, MemoryPressure::normal, 1000, 400), {}, 5, berlin),
        "2026-04-01");
    ledger.record(sample(lateUtc + 5, 3ull << 30, 900, MemoryPressure::normal, 1000, 300), {}, 5, berlin);
    ledger.record(sample(lateUtc + 10, 4ull << 30, 50, MemoryPressure::normal, 1000, 700), {}, 5, berlin);
    ledger.record(sample(lateUtc + 15, 4ull << 30, 50, MemoryPressure::normal, 0, 0), {}, 5, berlin);
    // Folding keeps the largest memory (5 GiB) and the largest swap (900), and the smallest and
    // largest free space (300 and 700). The last sample has a zero storage total and leaves both
    // storage figures alone.
    const auto day = ledger.day(lateUtc, berlin);
    ASSERT_TRUE(day.has_value());
    EXPECT_EQ(day->peakMemoryUsed, 5ull << 30);
    EXPECT_EQ(day->peakSwapUsed, 900u);
    EXPECT_EQ(day->minStorageFree, 300u);
    EXPECT_EQ(day->maxStorageFree, 700u);
    // Noon on 31 March in Berlin is a different local day, and it holds nothing.
    EXPECT_EQ(ledger.day(at(2026, 3, 31), berlin), std::nullopt);

    VitalsLedger noStorage;
    const std::string key =
        noStorage.record(sample(at(2026, 4, 2), 1, 0, MemoryPressure::normal, 0, 0), {}, 5, berlin);
    // A day whose samples never had a storage total keeps no storage figures at all.
    EXPECT_EQ(noStorage.days.at(key).minStorageFree, std::nullopt);
    EXPECT_EQ(noStorage.days.at(key).maxStorageFree, std::nullopt);
}

// An interval adds to the warning or critical total only when the pressure matches and the
// interval lies strictly between 0 and 60 seconds. So 59.5 counts, while 60, 0, −5 and 3600 do
// not, and normal pressure adds to neither total.
TEST(VitalsLedgerTest, PressureTimeCountsShortIntervalsOnly) {
    struct Row {
        MemoryPressure pressure;
        double interval;
        double warning;
        double critical;
    };
    const Row rows[] = {
        {MemoryPressure::critical, 5, 0, 5},    {MemoryPressure::warning, 59.5, 59.5, 0},
        {MemoryPressure::critical, 60, 0, 0},   {MemoryPressure::critical, 0, 0, 0},
        {MemoryPressure::warning, -5, 0, 0},    {MemoryPressure::normal, 5, 0, 0},
        {MemoryPressure::critical, 3600, 0, 0},
    };
    for (const Row& row : rows) {
        VitalsLedger ledger;
        const std::string key =
            ledger.record(sample(at(2026, 4, 1), 1, 0, row.pressure), {}, row.interval, berlin);
        EXPECT_EQ(ledger.days.at(key).warningSeconds, row.warning) << row.interval;
        EXPECT_EQ(ledger.days.at(key).criticalSeconds, row.critical) << row.interval;
    }
}

TEST(VitalsLedgerTest, AppPeaksKeepTheTenLargest) {
    VitalsLedger ledger;
    std::vector<AppMemory> apps;
    // Eleven apps with peaks from 1000 to 1010, so the smallest, app0, is the one left out.
    for (int i = 0; i < 11; ++i) {
        apps.emplace_back("app" + std::to_string(i), "App " + std::to_string(i), 1000 + i);
    }
    const Date noon = at(2026, 4, 1);
    const std::string key = ledger.record(sample(noon), apps, 5, berlin);
    EXPECT_EQ(ledger.days.at(key).apps.size(), 10u);
    EXPECT_FALSE(ledger.days.at(key).apps.contains("app0"));

    // Equal peaks at the boundary: the id that sorts first stays.
    VitalsLedger tie;
    std::vector<AppMemory> tied;
    for (int i = 0; i < 9; ++i) {
        tied.emplace_back("big" + std::to_string(i), "Big", 5000);
    }
    tied.emplace_back("zeta", "Zeta", 100);
    tied.emplace_back("alpha", "Alpha", 100);
    // Nine peaks of 5000 take nine places, and alpha and zeta tie at 100 for the tenth.
    tie.record(sample(noon), tied, 5, berlin);
    EXPECT_TRUE(tie.days.at(key).apps.contains("alpha"));
    EXPECT_FALSE(tie.days.at(key).apps.contains("zeta"));

    // The largest peak comes first, so app10 (1010) leads and app1 (1001) ends; a day with no
    // record lists no peaks.
    const auto peaks = ledger.appPeaks(noon, berlin);
    ASSERT_EQ(peaks.size(), 10u);
    EXPECT_EQ(peaks.front().id, "app10");
    EXPECT_EQ(peaks.back().id, "app1");
    EXPECT_TRUE(ledger.appPeaks(at(2026, 4, 2), berlin).empty());
}

TEST(VitalsLedgerTest, AppPeakFollowsTheLatestSample) {
    VitalsLedger ledger;
    const Date first = at(2026, 4, 1, 9);
    // idle reports 0 bytes and never gets an entry.
    ledger.record(sample(first), {{"web", "Web", 900}, {"idle", "Idle", 0}}, 5, berlin);
    ledger.record(sample(first + 5), {{"web", "Web Browser", 400}}, 5, berlin);
    ledger.record(sample(first + 10), {{"web", "Ignored", 0}}, 5, berlin);
    const VitalsDay day = *ledger.day(first, berlin);
    EXPECT_FALSE(day.apps.contains("idle"));
    // The peak stays at 900, while lastBytes, the name and lastSeen follow the 400-byte sample;
    // the later 0-byte sample changes none of them.
    EXPECT_EQ(day.apps.at("web"), AppMemoryPeak("web", "Web Browser", 900, 400, first + 5));

    // Ties in the listing go by name.
    ledger.record(sample(first + 15), {{"b", "Beta", 900}, {"a", "Zulu", 900}}, 5, berlin);
    // All three peaks are 900, so the order falls to the name.
    const auto peaks = ledger.appPeaks(first, berlin);
    ASSERT_EQ(peaks.size(), 3u);
    EXPECT_EQ(peaks[0].name, "Beta");
    EXPECT_EQ(peaks[1].name, "Web Browser");
    EXPECT_EQ(peaks[2].name, "Zulu");
}

TEST(VitalsLedgerTest, SnapshotsAreSpaced) {
    VitalsLedger ledger;
    const Date t = at(2026, 4, 1, 8);
    // A snapshot is kept only when no kept snapshot lies closer than the spacing: 299 seconds is
    // refused and exactly 300 is accepted.
    EXPECT_TRUE(ledger.addSnapshot(sample(t), 300));
    EXPECT_FALSE(ledger.addSnapshot(sample(t + 299), 300));
    EXPECT_TRUE(ledger.addSnapshot(sample(t + 300), 300));
    ASSERT_EQ(ledger.snapshots.size(), 2u);
    // What gets stored is the sample's snapshot() form.
    EXPECT_EQ(ledger.snapshots.back(), sample(t + 300).snapshot());
}

// A snapshot dated 500 days ahead (a clock set wrong for a moment) holds nothing back once the clock is
// right: the series goes on in date order, spaced from both neighbours.
TEST(VitalsLedgerTest, ASnapshotUnderAClockSetAheadDoesNotStopTheSeries) {
    VitalsLedger ledger;
    const Date t = at(2026, 4, 1, 8);
    const Date ahead = t + 500 * 86400.0;
    ASSERT_TRUE(ledger.addSnapshot(sample(t), 900));
    ASSERT_TRUE(ledger.addSnapshot(sample(ahead), 900));
    // t + 900 is 900 seconds from t and far from the date ahead, so it is accepted and placed
    // between them.
    EXPECT_TRUE(ledger.addSnapshot(sample(t + 900), 900));
    EXPECT_FALSE(ledger.addSnapshot(sample(t + 905), 900));
    EXPECT_TRUE(ledger.addSnapshot(sample(t + 1800), 900));
    EXPECT_FALSE(ledger.addSnapshot(sample(ahead - 899), 900)) << "too close to the later one";
    std::vector<Date> dates;
    for (const VitalsSnapshot& s : ledger.snapshots) {
        dates.push_back(s.date);
    }
    // The snapshots are stored in date order, not in the order they arrived.
    EXPECT_EQ(dates, (std::vector<Date>{t, t + 900, t + 1800, ahead}));
}

TEST(VitalsLedgerTest, SnapshotLookups) {
    VitalsLedger ledger;
    const Date morning = at(2026, 4, 1, 0, 10);
    // A spacing of 0 lets all four snapshots in.
    ledger.addSnapshot(sample(at(2026, 3, 31, 23, 50)), 0);
    ledger.addSnapshot(sample(morning), 0);
    ledger.addSnapshot(sample(morning + 600), 0);
    ledger.addSnapshot(sample(morning + 1200), 0);

    // firstSnapshot returns the first snapshot of the query's local day. The one at 23:50 on 31
    // March belongs to 31 March, so 1 April starts with the one at 00:10.
    EXPECT_EQ(ledger.firstSnapshot(at(2026, 4, 1, 18), berlin).value().date, morning);
    EXPECT_EQ(ledger.firstSnapshot(at(2026, 3, 31, 9), berlin).value().date, at(2026, 3, 31, 23, 50));
    EXPECT_EQ(ledger.firstSnapshot(at(2026, 4, 2), berlin), std::nullopt);

    // Equally far before and after: the older wins.
    EXPECT_EQ(ledger.snapshot(morning + 300, 300).value().date, morning);
    // The query lies 100 seconds from morning + 600 and 700 seconds from morning, so the nearer
    // one is returned within the hour allowed.
    EXPECT_EQ(ledger.snapshot(morning + 700, 3600).value().date, morning + 600);
    // The nearest snapshot, morning + 1200, is 800 seconds away: a tolerance of 800 accepts it and
    // 799 does not.
    EXPECT_EQ(ledger.snapshot(morning + 2000, 800).value().date, morning + 1200);
    EXPECT_EQ(ledger.snapshot(morning + 2000, 799), std::nullopt);
}

TEST(VitalsLedgerTest, EventsCoalesceRepeatsWithinAnHour) {
    VitalsLedger ledger;
    const Date t = at(2026, 4, 1, 10);
    // Two storageFreed events with different amounts still merge: the first event keeps its kind
    // and only takes the newer date.
    ledger.recordEvent(VitalsEventKind::storageFreed(5), t, counting);
    ledger.recordEvent(VitalsEventKind::storageFreed(9), t + 1800, counting);
    ASSERT_EQ(ledger.events.size(), 1u);
    EXPECT_EQ(ledger.events[0].date, t + 1800);
    EXPECT_EQ(ledger.events[0].kind, VitalsEventKind::storageFreed(5));
    // A clock set back still coalesces.
    ledger.recordEvent(VitalsEventKind::storageFreed(1), t - 7200, counting);
    // The date set back 9000 seconds is still merged, and the event takes that earlier date.
    EXPECT_EQ(ledger.events.size(), 1u);
    EXPECT_EQ(ledger.events[0].date, t - 7200);

    VitalsLedger broken;
    broken.recordEvent(VitalsEventKind::storageFreed(5), t, counting);
    // A different kind in between stops the merge, because only the latest event is compared.
    broken.recordEvent(VitalsEventKind::swapStarted(1), t + 900, counting);
    broken.recordEvent(VitalsEventKind::storageFreed(9), t + 1800, counting);
    EXPECT_EQ(broken.events.size(), 3u);
    // Exactly 3600 seconds after the last event is no longer within the hour.
    broken.recordEvent(VitalsEventKind::storageFreed(9), t + 1800 + 3600, counting);
    EXPECT_EQ(broken.events.size(), 4u);
    // Events that did not merge carry different ids.
    EXPECT_NE(broken.events[0].id, broken.events[2].id);
}

TEST(VitalsLedgerTest, EventLogIsCapped) {
    VitalsLedger ledger;
    const Date t = at(2026, 4, 1, 10);
    for (int i = 0; i < 201; ++i) {
        // The kinds alternate so that no two neighbouring events merge.
        const auto kind = i % 2 == 0 ? VitalsEventKind::storageFreed(i) : VitalsEventKind::storageFilled(i);
        ledger.recordEvent(kind, t + i, counting);
    }
    ASSERT_EQ(ledger.events.size(), VitalsLedger::eventLimit);
    // Of the 201 events recorded, only the first one, storageFreed(0), is gone, so the oldest one
    // kept is storageFilled(1).
    EXPECT_EQ(ledger.events.front().kind, VitalsEventKind::storageFilled(1));
    // recentEvents lists the newest event first.
    const auto recent = ledger.recentEvents();
    EXPECT_EQ(recent.front().kind, VitalsEventKind::storageFreed(200));
    EXPECT_EQ(recent.back().kind, VitalsEventKind::storageFilled(1));
}

TEST(VitalsLedgerTest, FolderSizesAndTheirDates) {
    VitalsLedger ledger;
    const Date monday = at(2026, 3, 30, 9);
    // An empty measurement creates no day and sets no measurement date.
    ledger.recordFolderSizes({}, monday, berlin);
    EXPECT_TRUE(ledger.days.empty());
    EXPECT_EQ(ledger.lastFolderMeasurementDate(), std::nullopt);

    ledger.recordFolderSizes({{"downloads", 10}, {"desktop", 20}}, monday, berlin);
    // Later measurements on the same day merge by folder: downloads becomes 15, desktop keeps 20,
    // and the day's measurement date moves to the latest one.
    ledger.recordFolderSizes({{"downloads", 15}}, monday + 60, berlin);
    EXPECT_EQ(ledger.days.at("2026-03-30").folderBytes,
              (std::map<std::string, std::uint64_t>{{"downloads", 15}, {"desktop", 20}}));
    EXPECT_EQ(ledger.folderMeasurementDate(monday, berlin), monday + 60);
    // A later empty measurement does not move that date.
    ledger.recordFolderSizes({}, monday + 120, berlin);
    EXPECT_EQ(ledger.lastFolderMeasurementDate(), monday + 60);

    const Date tuesday = at(2026, 3, 31, 9);
    EXPECT_TRUE(ledger.hasFolderSizes(monday, berlin));
    EXPECT_FALSE(ledger.hasFolderSizes(tuesday, berlin));
    // hasEarlierFolderSizes asks about days before the given one: Monday has none before it, while
    // Tuesday has Monday.
    EXPECT_FALSE(ledger.hasEarlierFolderSizes(monday, berlin));
    EXPECT_TRUE(ledger.hasEarlierFolderSizes(tuesday, berlin));
    // A plain sample creates Tuesday's day without any folder sizes.
    ledger.record(sample(tuesday), {}, 5, berlin);
    EXPECT_FALSE(ledger.hasFolderSizes(tuesday, berlin));
    EXPECT_EQ(ledger.folderMeasurementDate(tuesday, berlin), std::nullopt);
}

TEST(VitalsLedgerTest, FolderComparisonsLookBackToTheLastMeasurement) {
    VitalsLedger ledger;
    const Date today = at(2026, 4, 10, 9);
    ledger.recordFolderSizes({{"downloads", 100}, {"desktop", 5}}, at(2026, 4, 7), berlin);
    ledger.recordFolderSizes({{"downloads", 300}}, at(2026, 4, 9), berlin);
    ledger.record(sample(at(2026, 4, 9, 13)), {}, 5, berlin);
    // 7 April has no earlier measurement to compare with.
    EXPECT_TRUE(ledger.folderComparisons(at(2026, 4, 7), berlin).empty());

    ledger.recordFolderSizes({{"downloads", 50}, {"desktop", 255}, {"documents", 1}}, today, berlin);
    // Each folder measured today is compared with its latest earlier measurement, however many
    // days back that is: desktop with 7 April (5) and downloads with 9 April (300).
    const auto comparisons = ledger.folderComparisons(today, berlin);
    ASSERT_EQ(comparisons.size(), 2u); // documents was never measured before
    // Equal changes of 250: ties by key.
    EXPECT_EQ(comparisons[0], FolderGrowth("desktop", 5, 255, "2026-04-07", at(2026, 4, 7)));
    EXPECT_EQ(comparisons[1], FolderGrowth("downloads", 300, 50, "2026-04-09", at(2026, 4, 9)));
    // delta is the current size minus the earlier one: 50 − 300 = −250.
    EXPECT_EQ(comparisons[1].delta(), -250);
    EXPECT_FALSE(comparisons[1].isGrowth());

    // Both changes are 250 in size and meet a threshold of 250, while 251 leaves none. The last
    // argument caps the count: 1 keeps only the first, and −1 keeps none.
    EXPECT_EQ(ledger.folderGrowth(today, 250, 4, berlin).size(), 2u);
    EXPECT_EQ(ledger.folderGrowth(today, 251, 4, berlin).size(), 0u);
    EXPECT_EQ(ledger.folderGrowth(today, 0, 1, berlin), std::vector<FolderGrowth>{comparisons[0]});
    EXPECT_TRUE(ledger.folderGrowth(today, 0, -1, berlin).empty());
    // 11 April has no measurement of its own.
    EXPECT_TRUE(ledger.folderComparisons(at(2026, 4, 11), berlin).empty());
}

TEST(VitalsLedgerTest, FolderTrendsOverTheLastDays) {
    VitalsLedger ledger;
    // Summer time starts in Berlin on 29 March 2026 inside this week.
    const Date now = at(2026, 4, 2, 18);
    ledger.recordFolderSizes({{"downloads", 100}, {"desktop", 7}}, at(2026, 3, 27, 8), berlin);
    // A single day's measurement makes no trend.
    EXPECT_TRUE(ledger.folderTrends(7, now, berlin).empty());

    ledger.recordFolderSizes({{"documents", 1}}, at(2026, 3, 30, 8), berlin);
    ledger.recordFolderSizes({{"downloads", 40}, {"desktop", 9}}, at(2026, 4, 2, 8), berlin);
    ledger.recordFolderSizes({{"downloads", 999}}, at(2026, 3, 26, 8), berlin); // outside the week
    // The 7-day window ends with today, so it runs from 27 March to 2 April and leaves 26 March
    // out. documents has only one point and drops out. A trend's delta is its last point minus its
    // first: 40 − 100 = −60 and 9 − 7 = 2.
    const auto trends = ledger.folderTrends(7, now, berlin);
    ASSERT_EQ(trends.size(), 2u);
    // Points are dated at the local midnight of their day.
    EXPECT_EQ(trends[0], FolderTrend("downloads", {{at(2026, 3, 27, 0), 100}, {at(2026, 4, 2, 0), 40}}));
    EXPECT_EQ(trends[0].delta(), -60);
    EXPECT_FALSE(trends[0].isGrowth());
    EXPECT_EQ(trends[1].id, "desktop");
    EXPECT_EQ(trends[1].delta(), 2);

    // A day count of zero or below gives no trends.
    EXPECT_TRUE(ledger.folderTrends(0, now, berlin).empty());
    EXPECT_TRUE(ledger.folderTrends(-3, now, berlin).empty());
    // A single point gives a delta of 0, which counts as growth, and equal sizes count as growth
    // too.
    EXPECT_EQ(FolderTrend("x", {{now, 5}}).delta(), 0);
    EXPECT_TRUE(FolderTrend("x", {{now, 5}}).isGrowth());
    EXPECT_TRUE(FolderGrowth("x", 5, 5, "2026-04-01", std::nullopt).isGrowth());
}

TEST(VitalsLedgerTest, PruneKeepsRecentDaysAndSnapshots) {
    VitalsLedger ledger;
    for (int day = 1; day <= 31; ++day) {
        // One record and one snapshot at 00:30 on each day of March.
        ledger.record(sample(at(2026, 3, day, 0, 30)), {}, 5, berlin);
        ledger.addSnapshot(sample(at(2026, 3, day, 0, 30)), 300);
    }
    ledger.addSnapshot(sample(at(2026, 3, 31, 23, 59)), 300);
    ledger.recordEvent(VitalsEventKind::pressureCritical(), at(2026, 1, 1), counting);
    // Keeps 30 days of records and 14 of snapshots, as of 15:00 on 31 March.
    ledger.prune(30, 14, at(2026, 3, 31, 15), berlin);
    // Days 2 to 31 March remain: 30 local days ending with today.
    EXPECT_EQ(ledger.days.begin()->first, "2026-03-02");
    EXPECT_EQ(ledger.days.size(), 30u);
    // Snapshots from 17 March 00:30 onward remain, 15 days' worth plus the one at 23:59 on 31
    // March, making 16. The January event is left alone.
    EXPECT_EQ(ledger.snapshots.front().date, at(2026, 3, 17, 0, 30));
    EXPECT_EQ(ledger.snapshots.size(), 16u);
    EXPECT_EQ(ledger.events.size(), 1u);
}

TEST(VitalsLedgerTest, ResetEmptiesEverything) {
    VitalsLedger ledger;
    ledger.record(sample(at(2026, 4, 1)), {{"a", "A", 1}}, 5, berlin);
    ledger.addSnapshot(sample(at(2026, 4, 1)), 300);
    ledger.recordEvent(VitalsEventKind::pressureCritical(), at(2026, 4, 1), counting);
    ledger.reset();
    // A reset ledger compares equal to a newly built one.
    EXPECT_EQ(ledger, VitalsLedger());
}

TEST(VitalsLedgerTest, JsonRoundTrip) {
    VitalsLedger ledger;
    // A fractional second, a non-ASCII name with curly quotes, critical pressure and every kind of
    // record check that encoding and decoding lose nothing.
    const Date t = at(2026, 4, 1, 9, 30) + 0.25;
    ledger.record(sample(t, 5ull << 30, 700'000'000, MemoryPressure::critical), {{"a", "Äpp “quoted”", 123}},
                  5, berlin);
    ledger.addSnapshot(sample(t), 300);
    ledger.recordEvent(VitalsEventKind::storageLow(3), t, counting);
    ledger.recordEvent(VitalsEventKind::pressureCritical(), t + 1, counting);
    ledger.recordFolderSizes({{"downloads", 42}}, t, berlin);
    const std::string text = ledger.toJson().dump();
    EXPECT_EQ(VitalsLedger::fromJson(json::parse(text)), ledger);
    // An empty ledger survives the round trip too.
    EXPECT_EQ(VitalsLedger::fromJson(VitalsLedger().toJson()), VitalsLedger());
}

TEST(VitalsLedgerTest, HandWrittenFileDecodes) {
    // HALVRICK_TEST_DATA must expand to a string literal, because it is joined with the path
    // literal that follows it.
    std::ifstream file(HALVRICK_TEST_DATA "/vitals/vitals.json");
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    const VitalsLedger ledger = VitalsLedger::fromJson(json::parse(text.str()));

    ASSERT_EQ(ledger.days.size(), 2u);
    const VitalsDay& monday = ledger.days.at("2026-03-30");
    EXPECT_EQ(monday.peakMemoryUsed, 12ull << 30);
    EXPECT_EQ(monday.minStorageFree, 210'000'000'000u);
    EXPECT_EQ(monday.warningSeconds, 45.0);
    // Dates in the file are seconds as Date::sinceReference reads them, and fractions are allowed.
    EXPECT_EQ(monday.apps.at("code").lastSeen, Date::sinceReference(796592700.5));
    const VitalsDay& tuesday = ledger.days.at("2026-03-31");
    EXPECT_EQ(tuesday.peakSwapUsed, 0u);
    // A day stored without storage figures decodes to empty ones.
    EXPECT_EQ(tuesday.minStorageFree, std::nullopt);
    EXPECT_EQ(tuesday.criticalSeconds, 0.0);
    ASSERT_EQ(ledger.snapshots.size(), 2u);
    EXPECT_EQ(ledger.snapshots[1].pressure, MemoryPressure::warning);
    ASSERT_EQ(ledger.events.size(), 3u);
    EXPECT_EQ(ledger.events[1].id.toString(), "0E9A4B6C-1D2F-4A3B-9C8D-7E6F5A4B3C2D");
    EXPECT_EQ(ledger.events[2].kind, VitalsEventKind::storageLow(99'000'000'000));

    // The file's dates fall where the Berlin calendar puts them.
    const Date tuesdayMorning = berlin.date(2026, 3, 31, 10);
    // The file holds a snapshot at exactly 10:00 Berlin time on that day.
    EXPECT_EQ(ledger.firstSnapshot(tuesdayMorning, berlin).value().date, tuesdayMorning);
    const auto comparisons = ledger.folderComparisons(tuesdayMorning, berlin);
    ASSERT_EQ(comparisons.size(), 2u);
    // downloads went from 5 GB on Monday to 2 GB, and it is listed first.
    EXPECT_EQ(comparisons[0], FolderGrowth("downloads", 5'000'000'000, 2'000'000'000, "2026-03-30",
                                           berlin.date(2026, 3, 30, 10)));
    EXPECT_EQ(ledger.appPeaks(berlin.date(2026, 3, 30, 22), berlin).front().name, "Firefox ESR");
}

TEST(VitalsLedgerTest, LedgerJsonNeedsAllThreeLists) {
    // Each text leaves out one of days, snapshots or events, gives one of them the wrong JSON
    // type, or holds a day with no figures; each one must throw Error.
    for (const char* text :
         {R"({"days": {}, "snapshots": []})", R"({"days": {}, "events": []})",
          R"({"snapshots": [], "events": []})", R"({"days": [], "snapshots": [], "events": []})",
          R"({"days": {}, "snapshots": {}, "events": []})",
          R"({"days": {}, "snapshots": [], "events": null})",
          R"({"days": {"2026-03-30": {}}, "snapshots": [], "events": []})"}) {
        EXPECT_THROW(VitalsLedger::fromJson(json::parse(text)), Error) << text;
    }
}

// A ledger as the decoder accepts it, one figure of which is out of range.
VitalsLedger ledgerHolding(const std::string& member, const std::string& stored) {
    // The values stay as text and go into the JSON unquoted, so one of them can be a number too
    // large or too small for its field.
    std::map<std::string, std::string> figures{
        {"peakMemoryUsed", "4000"}, {"peakSwapUsed", "0"},    {"minStorageFree", "100"},
        {"maxStorageFree", "200"},  {"warningSeconds", "30"}, {"criticalSeconds", "5"},
        {"peakBytes", "3000"},      {"lastBytes", "2000"},    {"downloads", "1000"},
        {"memoryUsed", "4000"},     {"swapUsed", "0"},        {"storageFree", "150"}};
    // Replaces the single figure under test.
    figures.at(member) = stored;
    // Builds "key": value, with the value exactly as written.
    const auto f = [&figures](const char* key) { return "\"" + std::string(key) + "\": " + figures.at(key); };
    const std::string day = R"({"day": "2026-04-10", )" + f("peakMemoryUsed") + ", " + f("peakSwapUsed") +
                            ", " + f("minStorageFree") + ", " + f("maxStorageFree") + ", " +
                            f("warningSeconds") + ", " + f("criticalSeconds") +
                            R"(, "apps": {"x": {"id": "x", "name": "X", )" + f("peakBytes") + ", " +
                            f("lastBytes") + R"(, "lastSeen": 0}}, "folderBytes": {)" + f("downloads") + "}}";
    // One snapshot dated 0 with pressure 1.
    const std::string snapshot = R"({"date": 0, "pressure": 1, )" + f("memoryUsed") + ", " + f("swapUsed") +
                                 ", " + f("storageFree") + "}";
    return VitalsLedger::fromJson(json::parse(R"({"days": {"2026-04-10": )" + day + R"(}, "snapshots": [)" +
                                              snapshot + R"(], "events": []})"));
}

// Reads the same figure back as a double, so that every member compares the same way.
double vitalsFigure(const VitalsLedger& ledger, const std::string& member) {
    const VitalsDay& d = ledger.days.at("2026-04-10");
    const AppMemoryPeak& peak = d.apps.at("x");
    const VitalsSnapshot& snap = ledger.snapshots.at(0);
    const std::map<std::string, double> figures{
        {"peakMemoryUsed", static_cast<double>(d.peakMemoryUsed)},
        {"peakSwapUsed", static_cast<double>(d.peakSwapUsed)},
        {"minStorageFree", static_cast<double>(d.minStorageFree.value())},
        {"maxStorageFree", static_cast<double>(d.maxStorageFree.value())},
        {"warningSeconds", d.warningSeconds},
        {"criticalSeconds", d.criticalSeconds},
        {"peakBytes", static_cast<double>(peak.peakBytes)},
        {"lastBytes", static_cast<double>(peak.lastBytes)},
        {"downloads", static_cast<double>(d.folderBytes.at("downloads"))},
        {"memoryUsed", static_cast<double>(snap.memoryUsed)},
        {"swapUsed", static_cast<double>(snap.swapUsed)},
        {"storageFree", static_cast<double>(snap.storageFree)}};
    return figures.at(member);
}

TEST(VitalsLedgerFiguresTest, EveryFigureIsMendedToWhatTheLedgerCanUse) {
    struct Case {
        const char* member;
        const char* stored;
        double mended;
    };
    // This is 2^63 − 1, the largest int64. As a double it rounds to 2^63, which is also what the
    // clamped figures give once converted.
    const double largest = 9223372036854775807.0;
    // Seconds are clamped to the range 0 to 90000 (25 hours), and a value already inside it, such
    // as 3600, stays as it is.
    const std::vector<Case> cases{
        {"warningSeconds", "-60", 0},      {"warningSeconds", "1e300", 90000},
        {"criticalSeconds", "-1e300", 0},  {"criticalSeconds", "90001", 90000},
        {"criticalSeconds", "3600", 3600},
    };
    std::vector<Case> all = cases;
    // Every byte figure beyond the int64 range, whether stored as an integer or as 1.8e19, is
    // brought down to that maximum, while 16 GiB is left as it is.
    for (const char* member :
         {"peakMemoryUsed", "peakSwapUsed", "minStorageFree", "maxStorageFree", "peakBytes", "lastBytes",
          "downloads", "memoryUsed", "swapUsed", "storageFree"}) {
        all.push_back({member, "18446744073709551615", largest});
        all.push_back({member, "1.8e19", largest});
        all.push_back({member, "9223372036854775807", largest});
        all.push_back({member, "17179869184", 17179869184.0});
    }
    for (const Case& c : all) {
        VitalsLedger ledger = ledgerHolding(c.member, c.stored);
        // mendFigures should report one change exactly when the decoded value differs from the
        // mended one; the int64 maximum itself needs no change.
        const bool odd = vitalsFigure(ledger, c.member) != c.mended;
        EXPECT_EQ(ledger.mendFigures(), odd ? 1U : 0U) << c.member << " " << c.stored;
        EXPECT_EQ(vitalsFigure(ledger, c.member), c.mended) << c.member << " " << c.stored;
    }
}

// Without the mending a folder of 2^64 - 1 bytes that grew from 1000 read as one that shrank.
TEST(VitalsLedgerFiguresTest, AMendedFolderSizeComparesWithTheRightSign) {
    // Today's downloads, held at the int64 maximum, against 1000 yesterday gives a change of max −
    // 1000, which is positive.
    VitalsLedger ledger = ledgerHolding("downloads", "18446744073709551615");
    ledger.recordFolderSizes({{"downloads", 1000}}, at(2026, 4, 9), berlin);
    ledger.mendFigures();
    const auto comparisons = ledger.folderComparisons(at(2026, 4, 10), berlin);
    ASSERT_EQ(comparisons.size(), 1U);
    EXPECT_GT(comparisons[0].delta(), 0);
    EXPECT_TRUE(comparisons[0].isGrowth());
    EXPECT_EQ(comparisons[0].delta(), std::numeric_limits<std::int64_t>::max() - 1000);
}

} // namespace
} // namespace halvrick
