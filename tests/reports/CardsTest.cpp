/*
 * Checks the shareable grade card and the period report card in two ways: by rendering them to
 * images through PngExport and sampling pixels, and by reading the text content their builders
 * return. Grade letters fall into three groups, each with its own gradient and tint. Stats fall
 * back from longest stretch to active time, and culprit names lose line breaks and direction
 * overrides. The report card is built for each period from one set of totals, with an icon
 * callback that records which keys it asks for. A last test compares culpritKey with the key
 * WrappedSummary picks.
 */
#include "FixedLocale.h"
#include "HistoryFixture.h"
#include "QtTestApp.h"
#include "core/StatsLedger.h"
#include "core/WrappedSummary.h"
#include "reports/CulpritKey.h"
#include "reports/GradeCard.h"
#include "reports/ReportCard.h"
#include "ui/PngExport.h"

#include <QImage>
#include <gtest/gtest.h>

namespace halvrick {
namespace {

using namespace history_fixture;

// Compares red, green and blue only, ignoring alpha, so blended edge pixels still match. For
// example, (233, 247, 255) is near (235, 246, 255) at the default tolerance of 3.
bool near(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Only the longest stretch varies. Per the stats expectations below, 1800 and 600 seconds add up
// to 40 min of hot time, 14400 seconds is 4 h of active time, the 2 shows as Breaks, and
// longestStretch is in seconds.
DailyTotals today(double longestStretch) {
    return DailyTotals("2026-12-08", now(), 1800, 600, 14400, 3, 2, longestStretch);
}

TEST(CardsTest, EachGradeLetterHasItsGradientAndTint) {
    ASSERT_TRUE(qtTestAppReady());
    struct Case {
        DailyGrade::Letter letter;
        QColor top;
        QColor bottom;
        QColor tint;
    };
    // A and B share the blue gradient and green tint, C gets orange, and D and F share red. Every
    // tint listed is the one for both flags false.
    const std::vector<Case> cases{
        {DailyGrade::Letter::a, QColor(235, 246, 255), QColor(201, 228, 245), QColor(0x2E, 0x7D, 0x5B)},
        {DailyGrade::Letter::b, QColor(235, 246, 255), QColor(201, 228, 245), QColor(0x2E, 0x7D, 0x5B)},
        {DailyGrade::Letter::c, QColor(255, 244, 230), QColor(247, 217, 184), QColor(0xB2, 0x6A, 0x00)},
        {DailyGrade::Letter::d, QColor(255, 236, 232), QColor(243, 199, 190), QColor(0xB2, 0x40, 0x2E)},
        {DailyGrade::Letter::f, QColor(255, 236, 232), QColor(243, 199, 190), QColor(0xB2, 0x40, 0x2E)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GradeCard::tint(c.letter), c.tint);
        // The grade value stays at 50 for every letter, so only the letter can change the colours.
        const GradeCard::Content content{DailyGrade(50, c.letter, {}), today(900), std::nullopt,
                                         Personality::mild, "Tuesday, December 8"};
        const QImage image = PngExport::render(
            [&](QPainter& p, QSizeF s) { GradeCard::paint(p, s, content); }, CardLook::size, CardLook::scale);
        // CardLook::size at CardLook::scale yields 1200 by 1200 pixels, and this keeps the probes
        // below inside the image.
        ASSERT_EQ(image.size(), QSize(1200, 1200));
        // Pixels four in from the left edge, at the top and bottom rows, read the two ends of the
        // gradient away from drawn content.
        EXPECT_TRUE(near(image.pixelColor(4, 1), c.top)) << toString(c.letter);
        EXPECT_TRUE(near(image.pixelColor(4, 1198), c.bottom)) << toString(c.letter);
        // The letter sits in its tile, in its tint.
        bool tinted = false;
        // Scans every second pixel of row 340 from x 100 to 480 with a looser tolerance of 8, for
        // the antialiased letter, and stops at the first match.
        for (int x = 100; x < 480 && !tinted; x += 2) {
            tinted = near(image.pixelColor(x, 340), c.tint, 8);
        }
        EXPECT_TRUE(tinted) << toString(c.letter);
    }
    // Each flag alone, and both together, give a colour other than the plain tint. GradeRowTest
    // below shows the second flag is the increased-contrast one.
    EXPECT_EQ(GradeCard::tint(DailyGrade::Letter::c, true, true), QColor(0xFF, 0xC4, 0x6B));
    EXPECT_EQ(GradeCard::tint(DailyGrade::Letter::d, true, false), QColor(0xE7, 0x7B, 0x68));
    EXPECT_EQ(GradeCard::tint(DailyGrade::Letter::a, false, true), QColor(0x1E, 0x5C, 0x42));
}

TEST(CardsTest, GradeStatsFallBackToActiveTimeAndNobody) {
    ASSERT_TRUE(qtTestAppReady());
    const std::vector<CardLook::Stat> withStretch{
        {"40 min", "Hot time"}, {"2", "Breaks"}, {"15 min", "Longest stretch"}};
    EXPECT_EQ(GradeCard::stats(today(900)), withStretch);
    // With a zero stretch the third stat shows active time instead, so 14400 seconds reads as 4 h.
    EXPECT_EQ(GradeCard::stats(today(0))[2].first, "4 h");
    GradeCard::Content content{
        DailyGrade(90, DailyGrade::Letter::a, {}), today(0), std::nullopt, Personality::mild, {}};
    // With no culprit, the line is this fixed sentence.
    EXPECT_EQ(GradeCard::culpritLine(content), "Nobody in particular.");
    content.culprit = "Fire\u202Efox\n";
    // The right-to-left override is dropped and the trailing line break becomes U+FFFD, so another
    // program's name cannot reverse or split the card's line.
    EXPECT_EQ(GradeCard::culpritLine(content), QString::fromUtf8("Firefox\uFFFD"));
}

TEST(CardsTest, TheReportCardHeadsItsCulpritsByPeriodAndShowsThree) {
    ASSERT_TRUE(qtTestAppReady());
    StatsTotals totals;
    totals.sweatingSeconds = 3600;
    totals.meltdownSeconds = 600;
    totals.activeSeconds = 7200;
    totals.breaksTaken = 4;
    totals.dayCount = 3;
    totals.firstDay = daysAgo(2);
    totals.lastDay = daysAgo(0);
    // Five culprits in falling order of seconds. The first is a desktop-file path, and the third
    // is expected below to map to AppKey::system().
    totals.culprits = {{"/usr/share/applications/firefox.desktop", "Firefox", 900},
                       {"rustc", "rustc", 800},
                       {"linux", "Linux itself", 700},
                       {"node", "node", 600},
                       {"java", "java", 500}};
    std::vector<AppKey> looked;
    // Records every key the card asks an icon for, in order, then returns a fake icon at the
    // requested size.
    const auto icons = [&looked](const AppKey& key, int pixels) {
        looked.push_back(key);
        return fakeIcon(key, pixels);
    };
    // Only the all-time period gets its own heading.
    for (const ReportPeriod period : allReportPeriods) {
        const ReportCard::Content content = ReportCard::make(period, totals, now(), calendar(), icons);
        EXPECT_EQ(content.heading, period == ReportPeriod::allTime ? "HALL OF FLAME" : "TOP CULPRITS");
    }
    // Drops the lookups from the heading loop so only the monthly card's requests are counted.
    looked.clear();
    // Pins English for the rest of the test so month names in the range compare as written.
    const FixedLocale english("en_US");
    const ReportCard::Content month = ReportCard::make(ReportPeriod::month, totals, now(), calendar(), icons);
    EXPECT_EQ(month.title, "Monthly Sweat Report");
    // The range covers firstDay to lastDay (two days ago to today), not the whole month.
    EXPECT_EQ(month.range, "Dec 6 – Dec 8");
    // Hot time is sweating plus meltdown: 3600 + 600 = 4200 seconds, which is 1 h 10 min.
    EXPECT_EQ(month.hotTime, "1 h 10 min");
    const std::vector<CardLook::Stat> stats{
        {"10 min", "IN MELTDOWN"}, {"2 h", "AT THE COMPUTER"}, {"4", "BREAKS TAKEN"}, {"3", "DAYS TRACKED"}};
    EXPECT_EQ(month.stats, stats);
    // Only the top three of the five culprits are kept, and icons are fetched only for those
    // three.
    ASSERT_EQ(month.culprits.size(), 3u);
    EXPECT_EQ(month.culprits[0].name, "Firefox");
    EXPECT_EQ(month.culprits[0].duration, "15 min");
    EXPECT_EQ(month.culprits[0].icon.size(), QSize(56, 56));
    ASSERT_EQ(looked.size(), 3u);
    // The desktop path yields an app key and a bare name yields a process key.
    EXPECT_EQ(looked[0].kind, AppKey::Kind::app);
    EXPECT_EQ(looked[1].kind, AppKey::Kind::process);
    EXPECT_EQ(looked[2], AppKey(AppKey::Kind::process, AppKey::system().id, AppKey::system().displayName));

    // Empty totals give no range, zero hot time, zero days and no culprits, yet the card still
    // paints.
    const ReportCard::Content empty =
        ReportCard::make(ReportPeriod::week, StatsTotals(), now(), calendar(), icons);
    EXPECT_TRUE(empty.range.isEmpty());
    EXPECT_EQ(empty.hotTime, "0 min");
    EXPECT_EQ(empty.stats[2].first, "0");
    EXPECT_TRUE(empty.culprits.empty());
    const QImage image = PngExport::render([&](QPainter& p, QSizeF s) { ReportCard::paint(p, s, empty); },
                                           CardLook::size, CardLook::scale);
    // The empty card shows the same light blue gradient the grade card gives A and B.
    EXPECT_TRUE(near(image.pixelColor(4, 1), QColor(235, 246, 255)));
    EXPECT_TRUE(near(image.pixelColor(1195, 1198), QColor(201, 228, 245)));
}

// History and the weekly card give a culprit the same icon, the system's own ledger entry included.
TEST(CardsTest, CulpritIdsPickTheKindOfKeyAsTheWeeklyCardDoes) {
    const Calendar calendar("Europe/Berlin");
    struct Case {
        std::string id;
        std::string name;
        AppKey::Kind kind;
    };
    // A desktop path, a bare process name, the system's own entry and an empty id. Only the path
    // is expected to become an app key.
    for (const Case& c : {Case{"/usr/share/applications/gimp.desktop", "GIMP", AppKey::Kind::app},
                          Case{"gimp", "gimp", AppKey::Kind::process},
                          Case{AppKey::system().id, AppKey::system().displayName, AppKey::Kind::process},
                          Case{"", "", AppKey::Kind::process}}) {
        const AppKey key = culpritKey(c.id, c.name);
        // culpritKey keeps id and name as given and only chooses the kind.
        EXPECT_EQ(key, AppKey(c.kind, c.id, c.name)) << c.id;
        StatsTotals totals;
        totals.culprits = {{c.id, c.name, 600}};
        // A summary with a single 600-second culprit, so its one entry can be compared with
        // culpritKey's result.
        const WrappedSummary weekly(totals, calendar.date(2026, 3, 9), calendar);
        ASSERT_EQ(weekly.culprits.size(), 1u);
        EXPECT_EQ(weekly.culprits.front().app, key) << c.id;
    }
}

} // namespace
} // namespace halvrick
