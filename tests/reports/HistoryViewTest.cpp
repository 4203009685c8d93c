/*
 * Tests HistoryView by building it inside a hidden 720×640 window over the fixture's StatsLedger,
 * a FakeChooser built from the answer make() is given, and a temporary folder for card images.
 * Each test fills the ledger, calls make() for a fresh view over it, switches periods with
 * choose() through the picker's own buttons, and then reads the view's labels, tiles, lists, chart
 * content and message line. Presses that save, export or share go through the chooser, whose
 * recorded requests let tests check what was asked. Days come from history_fixture's now(),
 * daysAgo() and calendar(). Text is English through a FixedLocale unless a test holds another.
 */
#include "reports/HistoryView.h"

#include "AccessibleTree.h"
#include "FakeChooser.h"
#include "../ui/FileSizeLimit.h"
#include "FixedLocale.h"
#include "Announced.h"
#include "HistoryFixture.h"
#include "QtTestApp.h"
#include "model/Copy.h"
#include "reports/CulpritList.h"
#include "reports/GradeRow.h"
#include "reports/HistoryChartView.h"
#include "reports/StatTile.h"
#include "reports/SweatCalendarView.h"
#include "reports/WrappedCard.h"
#include "ui/SegmentedControl.h"
#include "ui/ShareButton.h"

#include <QAccessibleInterface>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace halvrick {
namespace {

using namespace history_fixture;

// The view in a window at the window's minimum size, never on a screen.
class HistoryViewTest : public testing::Test {
protected:
    // Every widget built below needs the Qt application, so a test stops here if it is not ready.
    void SetUp() override { ASSERT_TRUE(qtTestAppReady()); }

    // Declared before the window and view, so it is destroyed after them and stays in force while
    // any view exists; a test's own FixedLocale overrides it only while that local lives.
    const FixedLocale english{"en_US"};

    // Each call resets window, which deletes the previous window and the view it owns, so earlier
    // references and the view pointer go stale. A test that changes ledger or cardFolder calls
    // make again to get a view built over the new values.
    HistoryView& make(std::optional<QString> chooserAnswer = std::nullopt) {
        // A test passes std::nullopt for a chooser that gives no path, which the view treats as a
        // cancelled dialog; a path makes the save land there.
        chooser = std::make_shared<FakeChooser>(std::move(chooserAnswer));
        window = std::make_unique<QWidget>();
        // show() then lays the window out and polishes it without putting anything on a screen, so
        // tests run headless.
        window->setAttribute(Qt::WA_DontShowOnScreen);
        auto* layout = new QVBoxLayout(window.get());
        // With no margins the view gets the window's whole area, so the width checks measure the
        // view itself.
        layout->setContentsMargins(0, 0, 0, 0);
        view = new HistoryView(source(ledger, chooser, cardFolder), window.get());
        layout->addWidget(view);
        // The same size the controller test expects as the window's minimum, so layouts are
        // checked at their tightest.
        window->resize(720, 640);
        // The window must be shown for isVisible() to mean anything in the Escape and Done test
        // and for layouts to get real geometry.
        window->show();
        return *view;
    }

    // Looked at by hand: the build folder keeps one picture per state.
    void screenshot(const QString& name) {
        // Activating the layout and running pending events first makes the grab show the current
        // period rather than the previous one. A failed save names the path in the failure.
        window->layout()->activate();
        QCoreApplication::processEvents();
        const QString path = QCoreApplication::applicationDirPath() + "/history-" + name + ".png";
        EXPECT_TRUE(window->grab().save(path, "PNG")) << path.toStdString();
    }

    // Clicking a button goes through the same signal a user's click would. The button index is the
    // enum's value, and the first test shows week at index 0.
    void choose(ReportPeriod period) { view->picker().button(static_cast<int>(period))->click(); }

    StatsLedger ledger;
    // cardFolder must stay declared after cards: members initialise in declaration order, and
    // cards.path() needs a constructed QTemporaryDir.
    QTemporaryDir cards;
    QString cardFolder = cards.path();
    std::shared_ptr<FakeChooser> chooser;
    std::unique_ptr<QWidget> window;
    // Owned by window, not by the fixture; it is valid only for the view from the latest make().
    HistoryView* view = nullptr;
};

TEST_F(HistoryViewTest, AnEmptyLedgerShowsTheDozingPeaAndOffersNothing) {
    HistoryView& history = make();
    // A new view starts on the week with the first picker segment selected.
    EXPECT_EQ(history.period(), ReportPeriod::week);
    EXPECT_EQ(history.picker().currentIndex(), 0);
    EXPECT_TRUE(history.showsEmptyState());
    EXPECT_EQ(history.emptyTitle().text(), "No sweat this week. Yet.");
    EXPECT_EQ(history.rangeLabel().text(),
              "Use the computer for a little while and I'll start keeping score.");
    // With no data, none of save, share or CSV is enabled; only Done is.
    EXPECT_FALSE(history.saveButton().isEnabled());
    EXPECT_FALSE(history.shareButton().isEnabled());
    EXPECT_FALSE(history.csvButton().isEnabled());
    EXPECT_TRUE(history.doneButton().isEnabled());
    EXPECT_TRUE(history.message().isEmpty());
    screenshot("empty");

    // Each period has its own empty title, and all-time speaks of the record instead of a span.
    const std::vector<std::pair<ReportPeriod, QString>> lines{
        {ReportPeriod::month, "No sweat this month. Yet."},
        {ReportPeriod::year, "No sweat this year. Yet."},
        {ReportPeriod::allTime, "No sweat on record. Yet."}};
    for (const auto& [period, line] : lines) {
        choose(period);
        EXPECT_EQ(history.period(), period);
        EXPECT_EQ(history.emptyTitle().text(), line);
    }

    // Calling exportCSV directly, past the disabled button, puts the empty-state hint in the
    // message line and never asks the chooser for a path.
    history.exportCSV();
    EXPECT_EQ(history.message(), "Use the computer for a little while and I'll start keeping score.");
    EXPECT_TRUE(chooser->requests.empty());
}

TEST_F(HistoryViewTest, AnEmptyWeekWithOlderDataOffersOnlyTheCSV) {
    // Twenty days back is outside the week but inside the month, so the week is empty while the
    // ledger is not.
    ledger.addHeat(300, HeatState::sweating, daysAgo(20), calendar());
    // A row of zeros is no data.
    ledger.addActive(0, daysAgo(2), calendar());
    HistoryView& history = make();
    EXPECT_TRUE(history.showsEmptyState());
    EXPECT_FALSE(history.saveButton().isEnabled());
    EXPECT_FALSE(history.shareButton().isEnabled());
    // CSV stays enabled in the empty week because the ledger has data elsewhere; the card buttons
    // follow the shown period only.
    EXPECT_TRUE(history.csvButton().isEnabled());
    choose(ReportPeriod::month);
    EXPECT_FALSE(history.showsEmptyState());
    EXPECT_TRUE(history.saveButton().isEnabled());
    EXPECT_TRUE(history.shareButton().isEnabled());
}

TEST_F(HistoryViewTest, OneBreakIsEnoughDataAndTheCalendarComesOnlyWithTheYear) {
    // A single break taken today, with no heat and no active time, is enough to leave the empty
    // state.
    ledger.recordBreakTaken(daysAgo(0), calendar());
    HistoryView& history = make();
    EXPECT_FALSE(history.showsEmptyState());
    EXPECT_FALSE(history.showsCalendar());
    // With data only today, the range starts and ends on the same day.
    EXPECT_EQ(history.rangeLabel().text(), "Dec 8 – Dec 8");
    choose(ReportPeriod::month);
    EXPECT_FALSE(history.showsCalendar());
    // The week and month hide the calendar; the year and all-time show it.
    choose(ReportPeriod::year);
    EXPECT_TRUE(history.showsCalendar());
    choose(ReportPeriod::allTime);
    EXPECT_TRUE(history.showsCalendar());
    // The calendar spans the last 365 days whatever the period: 53 columns.
    EXPECT_EQ(history.heatmap().weeks().size(), 53u);
}

TEST_F(HistoryViewTest, SummaryAndCalendarTilesReadThePeriod) {
    // Worked numbers: 5400 s sweating is 1 h 30 min, and 600 s of meltdown adds 10 min, so hot
    // time reads 1 h 40 min. 7200 s active is 2 h, and the 2700 s stretch is 45 min.
    ledger.addHeat(5400, HeatState::sweating, daysAgo(1), calendar());
    ledger.addHeat(600, HeatState::meltdown, daysAgo(1), calendar());
    ledger.addActive(7200, daysAgo(1), calendar());
    ledger.recordStretch(2700, daysAgo(1), calendar());
    ledger.recordBreakTaken(daysAgo(1), calendar());
    // Today holds only a break, yet it counts, so two days are tracked and two breaks are taken.
    ledger.recordBreakTaken(daysAgo(0), calendar());
    HistoryView& history = make();
    std::vector<std::pair<QString, QString>> tiles;
    for (const StatTile* tile : history.summaryTiles()) {
        tiles.emplace_back(tile->value(), tile->label());
    }
    const std::vector<std::pair<QString, QString>> expected{
        {"1 h 40 min", "Hot time"}, {"10 min", "Meltdown"}, {"2 h", "At the computer"},
        {"2", "Breaks taken"},      {"2", "Days tracked"},  {"45 min", "Longest stretch"}};
    EXPECT_EQ(tiles, expected);
    // The chart's words name its parts as its caption does; only the tile sums them as hot time.
    const QString figures =
        QAccessible::queryAccessibleInterface(&history.chart())->text(QAccessible::Description);
    EXPECT_TRUE(figures.contains(QStringLiteral(" Sweating 1 h 30 min, meltdown 10 min. ")))
        << figures.toStdString();
    EXPECT_TRUE(figures.endsWith(QStringLiteral(": 1 h 40 min."))) << figures.toStdString();
    EXPECT_FALSE(figures.contains(QStringLiteral("Hot time"))) << figures.toStdString();

    // In the year, yesterday's 1 h 40 min is the worst day, and breaks on yesterday and today make
    // a two-day rest streak.
    choose(ReportPeriod::year);
    const auto& calendarTiles = history.calendarTiles();
    EXPECT_EQ(calendarTiles[0]->value(), "1 h 40 min");
    EXPECT_EQ(calendarTiles[0]->label(), QString::fromUtf8("Worst day · Dec 7"));
    EXPECT_EQ(calendarTiles[1]->value(), "2 days");
    EXPECT_EQ(calendarTiles[1]->label(), "Rest streak");
    EXPECT_EQ(calendarTiles[2]->value(), "2");
    EXPECT_EQ(calendarTiles[2]->label(), "Days with a break");
}

// The header and the worst day write their dates in the user's locale, the style of the weekly summary
// for the same week.
TEST_F(HistoryViewTest, DatesFollowTheUsersLocaleAsTheWeeklySummarysDo) {
    // Heat six days back and yesterday plus activity today span the seven-day week. Yesterday's
    // 1200 s beats the 600 s earlier, so it is the worst day.
    ledger.addHeat(600, HeatState::sweating, daysAgo(6), calendar());
    ledger.addHeat(1200, HeatState::sweating, daysAgo(1), calendar());
    ledger.addActive(60, daysAgo(0), calendar());
    const struct {
        const char* locale;
        const char* range;
        const char* worstDay;
    } rows[] = {
        {"en_US", "Dec 2 – Dec 8", "Worst day · Dec 7"},
        {"en_GB", "2 Dec – 8 Dec", "Worst day · 7 Dec"},
        {"de_DE", "2. Dez. – 8. Dez.", "Worst day · 7. Dez."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale);
        // Constructed inside the loop, this locale is in force only for one row, and make() builds
        // a view under it.
        const FixedLocale locale(row.locale);
        HistoryView& history = make();
        EXPECT_EQ(history.rangeLabel().text(), QString::fromUtf8(row.range));
        // A weekly summary built from the same seven days must write its range as the view's
        // header does, so the two screens agree in every locale.
        const WrappedSummary week(ledger.totals(7, now(), calendar()), now(), calendar());
        EXPECT_EQ(WrappedCardData::of(week, calendar(), {}).range, history.rangeLabel().text());
        choose(ReportPeriod::year);
        EXPECT_EQ(history.calendarTiles()[0]->label(), QString::fromUtf8(row.worstDay));
    }
}

TEST_F(HistoryViewTest, NoHeatAllYearReadsADashAndStreaksCountInDays) {
    struct Case {
        std::vector<int> breakDaysAgo;
        QString streak;
    };
    for (const Case& c :
         {Case{{}, "0 days"}, Case{{0}, "1 day"}, Case{{1}, "1 day"}, Case{{0, 1, 2}, "3 days"}}) {
        // The ledger persists across cases, so each case starts from an empty one with only
        // activity three days back and no heat.
        ledger = StatsLedger();
        ledger.addActive(600, daysAgo(3), calendar());
        // Cases: no break gives "0 days"; a break today or only yesterday gives "1 day", so a
        // streak may end yesterday; today and the two days before give "3 days".
        for (const int back : c.breakDaysAgo) {
            ledger.recordBreakTaken(daysAgo(back), calendar());
        }
        HistoryView& history = make();
        choose(ReportPeriod::year);
        // With no heat in the year the worst day reads a dash, and its label drops the date.
        EXPECT_EQ(history.calendarTiles()[0]->value(), QString::fromUtf8("—"));
        EXPECT_EQ(history.calendarTiles()[0]->label(), "Worst day");
        EXPECT_EQ(history.calendarTiles()[1]->value(), c.streak);
    }
}

TEST_F(HistoryViewTest, CulpritListsStopAtFiveAndTen) {
    for (int i = 0; i < 12; ++i) {
        // Even indexes are desktop apps named "App i", odd ones processes named by their process
        // name, so both kinds appear in the lists.
        const AppKey app =
            i % 2 == 0
                ? AppKey(AppKey::Kind::app, "/apps/app" + std::to_string(i) + ".desktop",
                         "App " + std::to_string(i))
                : AppKey(AppKey::Kind::process, "proc" + std::to_string(i), "proc" + std::to_string(i));
        // Seven of them this week, the rest long ago.
        ledger.addSweat(1000.0 - i, app, daysAgo(i < 7 ? 1 : 100), calendar());
    }
    ledger.addActive(600, daysAgo(1), calendar());
    HistoryView& history = make();
    // Seven apps sweat in the week, but the culprits list shows five; the hall of flame takes ten
    // of all twelve.
    EXPECT_EQ(history.culprits().visibleRows(), 5);
    EXPECT_EQ(history.culprits().row(0).rank(), "1");
    EXPECT_EQ(history.culprits().row(4).rank(), "5");
    EXPECT_EQ(history.culprits().row(0).name(), "App 0");
    EXPECT_EQ(history.culprits().row(0).duration(), "17 min");
    EXPECT_EQ(history.culprits().row(0).key().kind, AppKey::Kind::app);
    EXPECT_EQ(history.culprits().row(1).key().kind, AppKey::Kind::process);
    EXPECT_EQ(history.hallOfFlame().visibleRows(), 10);
    EXPECT_EQ(history.hallOfFlame().row(9).rank(), "10");
    EXPECT_FALSE(history.culprits().showsEmptyText());
}

TEST_F(HistoryViewTest, AChillPeriodHasNobodyWhileTheHallOfFlameRemembers) {
    ledger.addSweat(900, AppKey(AppKey::Kind::process, "rustc", "rustc"), daysAgo(100), calendar());
    // Activity yesterday gives the week data of its own, so its culprit list is shown, empty,
    // beside the hall of flame.
    ledger.addActive(600, daysAgo(1), calendar());
    HistoryView& history = make();
    EXPECT_TRUE(history.culprits().showsEmptyText());
    EXPECT_EQ(history.culprits().visibleRows(), 0);
    EXPECT_FALSE(history.hallOfFlame().showsEmptyText());
    EXPECT_EQ(history.hallOfFlame().row(0).name(), "rustc");
}

TEST_F(HistoryViewTest, BlameHistoryListsOnlyTopCulpritsOfTheLastThirtyDays) {
    ledger.addActive(600, daysAgo(0), calendar());
    // Activity alone names no top culprit: no rows and no lead.
    HistoryView& empty = make();
    EXPECT_TRUE(empty.blameHistory().showsEmptyText());
    EXPECT_TRUE(empty.blameHistory().lead().isEmpty());

    // Seven applications each top on their own days; one that sweats but never tops.
    for (int i = 0; i < 7; ++i) {
        const AppKey app(AppKey::Kind::app, "/apps/" + std::to_string(i) + ".desktop",
                         "App " + std::to_string(i));
        // App i sweats 600 s on the days 1+3i to 3+3i back, once per pass. App 0 makes seven
        // passes over days 1 to 3, so yesterday holds 1800 s for it. Apps 0 to 4 each top three
        // days, App 5 two and App 6 one, all within 30 days.
        for (int day = 0; day <= 6 - i; ++day) {
            ledger.addSweat(600, app, daysAgo(1 + i * 3 + day % 3), calendar());
        }
    }
    // The helper's 61 s falls on a day where App 0 has 1800 s, so it sweats without ever topping a
    // day.
    ledger.addSweat(61, AppKey(AppKey::Kind::process, "helper", "helper"), daysAgo(1), calendar());
    HistoryView& history = make();
    EXPECT_EQ(history.blameHistory().visibleRows(), 5);
    EXPECT_FALSE(history.blameHistory().lead().isEmpty());
    EXPECT_TRUE(history.blameHistory().lead().startsWith("App 0 was the top culprit on"));
    for (int i = 0; i < history.blameHistory().visibleRows(); ++i) {
        EXPECT_NE(history.blameHistory().row(i).name(), "helper");
    }
}

TEST_F(HistoryViewTest, ABlameLeadOfOneDayIsSingular) {
    ledger.addSweat(600, AppKey(AppKey::Kind::process, "rustc", "rustc"), daysAgo(2), calendar());
    ledger.addActive(600, daysAgo(2), calendar());
    HistoryView& history = make();
    ASSERT_EQ(history.blameHistory().visibleRows(), 1);
    // One day of topping reads "one of" in the lead and "1 day", singular, in the row's caption.
    EXPECT_EQ(history.blameHistory().lead(), "rustc was the top culprit on one of the last 30 days.");
    EXPECT_EQ(history.blameHistory().row(0).caption(), "1 day");
    EXPECT_EQ(history.blameHistory().row(0).key().kind, AppKey::Kind::process);
}

TEST_F(HistoryViewTest, TheCardIsOfThePickedPeriodAndMakingItSaysNothing) {
    ledger = thirteenMonths();
    HistoryView& history = make();
    // exportFile makes the card for the picked period and returns its path; the month's name
    // differs from the week's by its prefix.
    const auto week = history.exportFile();
    ASSERT_TRUE(week);
    EXPECT_EQ(QFileInfo(*week).fileName(), "Sweat Report 2026-12-08.png");
    choose(ReportPeriod::month);
    const auto month = history.exportFile();
    ASSERT_TRUE(month);
    EXPECT_EQ(QFileInfo(*month).fileName(), "Monthly Sweat Report 2026-12-08.png");
    // Making the card alone puts nothing in the message line.
    EXPECT_TRUE(history.message().isEmpty());
}

TEST_F(HistoryViewTest, SavingTheCardReportsOnlySuccessAndFailure) {
    ledger = thirteenMonths();
    QTemporaryDir target;
    {
        // The chooser answers "mine", and the card lands as mine.png at 1200×1200, so the view
        // adds the extension; the chooser is asked once, with the card's name suggested.
        HistoryView& history = make(target.filePath("mine"));
        history.saveButton().click();
        EXPECT_EQ(history.message(), "Saved.");
        EXPECT_EQ(QImageReader(target.filePath("mine.png")).size(), QSize(1200, 1200));
        ASSERT_EQ(chooser->requests.size(), 1u);
        EXPECT_EQ(chooser->requests[0].suggestedName, "Sweat Report 2026-12-08.png");
    }
    {
        // Cancelling is no failure: no line for it.
        HistoryView& history = make(std::nullopt);
        // A cancelled dialog leaves the message line empty.
        history.saveButton().click();
        EXPECT_TRUE(history.message().isEmpty());
    }
    {
        HistoryView& history = make(target.filePath("full"));
        {
            // The limit is scoped to the click, so the save fails while it lives and later tests
            // write normally.
            const FileSizeLimit full(64);
            history.saveButton().click();
        }
        EXPECT_EQ(history.message(), "Couldn't make the image. Try again?");
    }
    {
        // No private folder: nothing to offer.
        cardFolder = QString();
        // With an empty card folder, exportFile returns nothing and reports the failure line, and
        // pressing share opens no menu.
        HistoryView& history = make(target.filePath("never"));
        EXPECT_FALSE(history.exportFile());
        EXPECT_EQ(history.message(), "Couldn't make the image. Try again?");
        history.shareButton().click();
        EXPECT_FALSE(history.shareButton().menu());
    }
}

TEST_F(HistoryViewTest, TheCSVButtonSaysWhetherTheFileWasSaved) {
    // 90 s of heat three days back and a break today give the CSV rows up to today.
    ledger.addHeat(90, HeatState::sweating, daysAgo(3), calendar());
    ledger.recordBreakTaken(daysAgo(0), calendar());
    QTemporaryDir target;
    HistoryView& history = make(target.filePath("history"));
    ASSERT_TRUE(history.csvButton().isEnabled());
    history.csvButton().click();
    EXPECT_EQ(history.message(), "CSV saved.");
    ASSERT_EQ(chooser->requests.size(), 1u);
    // The file's last row is today's, ending in the single break taken today.
    EXPECT_TRUE(contents(target.filePath("history.csv")).endsWith("2026-12-08,0.0,0.0,0.0,0,1\n"));

    {
        // A failing CSV write reports the same failure line as the card.
        const FileSizeLimit full(16);
        history.exportCSV();
    }
    EXPECT_EQ(history.message(), "Couldn't make the image. Try again?");

    // The answer std::nullopt cancels the export, and no line appears.
    HistoryView& cancelled = make(std::nullopt);
    cancelled.exportCSV();
    EXPECT_TRUE(cancelled.message().isEmpty());
}

// Each line a press brings is said as it shows: the card or the CSV saved, and a card copied from either
// share button. A cancelled dialog brings none.
TEST_F(HistoryViewTest, EachLineAPressBringsIsSaid) {
    ledger = thirteenMonths();
    QTemporaryDir target;
    HistoryView& history = make(target.filePath("mine"));
    // Each call takes the text last announced to a screen reader, so every press is checked
    // against exactly what it said.
    const auto said = [&history] { return testing_support::takeAnnounced(history); };
    history.saveButton().click();
    EXPECT_EQ(said(), "Saved.");
    history.csvButton().click();
    EXPECT_EQ(said(), "CSV saved.");
    // The ASSERT inside the lambda returns only from it, not from the test. The share press opens
    // a menu, and the copy entry is found by its title and triggered.
    const auto copy = [](ShareButton& share) {
        share.click();
        ASSERT_NE(share.menu(), nullptr);
        for (QAction* item : share.menu()->actions()) {
            if (item->text() == QLatin1String(ShareButton::copyTitle)) {
                item->trigger();
            }
        }
        share.menu()->close();
    };
    copy(history.shareButton());
    EXPECT_EQ(said(), QString::fromUtf8(Copy::imageCopied.data()));
    // The grade row has its own share button, which announces the same line and leaves it in the
    // view's message.
    copy(history.gradeRow().shareButton());
    EXPECT_EQ(said(), QString::fromUtf8(Copy::imageCopied.data()));
    EXPECT_EQ(history.message(), QString::fromUtf8(Copy::imageCopied.data()));

    // The cancelled save and CSV export together announce nothing, so the taken text is empty.
    HistoryView& cancelled = make(std::nullopt);
    cancelled.saveButton().click();
    cancelled.exportCSV();
    EXPECT_EQ(testing_support::takeAnnounced(cancelled), QString());
}

TEST_F(HistoryViewTest, TheGradeCardNeedsAGradeForToday) {
    // Five minutes of activity today give no grade yet: gradeFile returns nothing and explains why
    // in the message line.
    ledger.addActive(300, daysAgo(0), calendar());
    HistoryView& early = make();
    EXPECT_FALSE(early.gradeFile());
    EXPECT_EQ(early.message(), "There isn't a grade for today yet.");

    ledger = thirteenMonths();
    HistoryView& history = make();
    const auto card = history.gradeFile();
    ASSERT_TRUE(card);
    EXPECT_EQ(QFileInfo(*card).fileName(), "Halvrick Grade 2026-12-08.png");
    EXPECT_TRUE(history.message().isEmpty());
}

TEST_F(HistoryViewTest, ThirteenMonthsOfDozensOfAppsInEveryPeriod) {
    ledger = thirteenMonths();
    HistoryView& history = make();
    for (const ReportPeriod period : allReportPeriods) {
        choose(period);
        EXPECT_FALSE(history.showsEmptyState());
        // All-time has 401 bars for this ledger; each other period has a bar per day of its
        // length, yet no period's axis has more than seven ticks.
        EXPECT_EQ(history.chart().content().bars.size(),
                  period == ReportPeriod::allTime ? 401u : static_cast<std::size_t>(*dayCount(period)));
        EXPECT_LE(history.chart().content().ticks.size(), 7u);
        screenshot(QString::fromUtf8(toString(period).data()));
        // The whole column, as it scrolls.
        QWidget* column = history.sections().widget();
        column->grab().save(QCoreApplication::applicationDirPath() + "/history-" +
                            QString::fromUtf8(toString(period).data()) + "-column.png");
        // Cards are kept for the week and all-time only.
        if (period == ReportPeriod::week || period == ReportPeriod::allTime) {
            const auto card = history.exportFile();
            ASSERT_TRUE(card);
            // QFile::copy does not overwrite, so the old picture is removed first.
            QFile::remove(QCoreApplication::applicationDirPath() + "/history-card-" +
                          QString::fromUtf8(toString(period).data()) + ".png");
            QFile::copy(*card, QCoreApplication::applicationDirPath() + "/history-card-" +
                                   QString::fromUtf8(toString(period).data()) + ".png");
        }
    }
    // Every section fits the window's width: nothing scrolls sideways.
    EXPECT_LE(history.sections().widget()->minimumSizeHint().width(), history.sections().viewport()->width());
}

TEST_F(HistoryViewTest, EscapeAndDoneCloseTheWindow) {
    ledger.addActive(600, daysAgo(0), calendar());
    make();
    // The window is activated so that Done closes an active window, as it would when the user
    // presses it.
    window->activateWindow();
    view->doneButton().click();
    EXPECT_FALSE(window->isVisible());
    window->show();
    QShortcut* escape = nullptr;
    // The Escape shortcut is found among the view's children by its key, since the view exposes no
    // accessor for it.
    for (QShortcut* shortcut : view->findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(Qt::Key_Escape)) {
            escape = shortcut;
        }
    }
    ASSERT_TRUE(escape);
    // Emitting activated directly runs the shortcut's handler without key delivery, which a window
    // never shown on screen may not get.
    emit escape->activated();
    EXPECT_FALSE(window->isVisible());
}

// With a full ledger in every period, every control names itself and the chart says what it plots for as
// many days as it has bars.
TEST_F(HistoryViewTest, AScreenReaderCanReadEveryPeriod) {
    // The accessibility tree must be switched on before queries return names and descriptions.
    accessibletree::activate();
    ledger = thirteenMonths();
    HistoryView& history = make();
    for (const ReportPeriod period : allReportPeriods) {
        SCOPED_TRACE(toString(period));
        choose(period);
        // Any control without an accessible name is listed in full in the failure.
        const QStringList unnamed = accessibletree::unnamedControls(*window);
        EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char('\n')).toStdString();
        const QString figures =
            QAccessible::queryAccessibleInterface(&history.chart())->text(QAccessible::Description);
        // The description opens with the number of days shown, which must equal the chart's bar
        // count in each period.
        const QString days = QString::number(history.chart().content().bars.size());
        EXPECT_TRUE(figures.startsWith(days + QStringLiteral(" days shown. Sweating ")))
            << figures.toStdString();
        EXPECT_TRUE(figures.contains(QStringLiteral("Hottest day "))) << figures.toStdString();
    }
}

} // namespace
} // namespace halvrick
