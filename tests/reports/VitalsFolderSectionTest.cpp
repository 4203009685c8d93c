/*
 * Tests the folder section of the vitals view as it moves between its waiting, measuring and rows
 * states. The fixture replaces the world's folder walk with one that blocks on a shared future
 * until release() fulfils the promise, so a test can watch the measuring state before it ends.
 * rearm() gives the next walk a fresh promise, and finishMeasuring() runs the event loop until the
 * model stops measuring. measuredDays() writes earlier sizes into the ledger for changes,
 * sparklines and the week summary. Announcement checks take and clear whatever the section last
 * told a screen reader.
 */
#include "VitalsTestSupport.h"

#include "Announced.h"
#include "model/Copy.h"
#include "reports/FolderSparkline.h"
#include "reports/VitalsFolderSection.h"
#include "reports/VitalsWhatChanged.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QDeadlineTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QToolTip>
#include <future>

namespace halvrick::vitalstest {
namespace {

using State = FolderSection::State;

// U+2212, the typographic minus that shrinking sizes are written with, rather than a hyphen.
const QString minus = QString::fromUtf8("\u2212");
// The same sentence serves as the waiting note and as the note under the rows.
const QString notedToday = "Folder sizes are noted today. Tomorrow I can tell you what grew.";

// The folder walk waits until the test lets it finish.
class VitalsFolderSectionTest : public VitalsTest {
protected:
    void SetUp() override {
        // The lambda reads result only once the gate opens. A test may therefore change result
        // after starting a walk and before release(), as the partly measured test does.
        world.measureFolders = [this] {
            // gate is read afresh on each walk, so a walk started after rearm() waits on the new
            // future.
            gate.wait();
            return result;
        };
        VitalsTest::SetUp();
        top = window(&view);
        // With vitals ingested and settled, the section starts every test in the waiting state.
        model->ingestVitals(vitals());
        settle();
    }

    void TearDown() override {
        // A walk still blocked would keep isMeasuringFolders() true, and finishMeasuring() would
        // then spend its full five seconds and fail.
        release();
        finishMeasuring();
    }

    void release() {
        // std::promise::set_value throws std::future_error if called a second time, so the flag
        // keeps a second release() harmless.
        if (!released) {
            released = true;
            open.set_value();
        }
    }

    // The next walk waits again.
    void rearm() {
        // The old promise is already satisfied, so a new one and its shared future replace it, and
        // released is cleared so release() fulfils the new one.
        open = std::promise<void>();
        gate = open.get_future().share();
        released = false;
    }

    void finishMeasuring() {
        // This caps the wait at 5 s. The assertion after the loop turns a walk that never ends
        // into a failure rather than a hung test.
        QDeadlineTimer deadline(5000);
        while (model->vitals().isMeasuringFolders() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_FALSE(model->vitals().isMeasuringFolders());
        settle();
    }

    // Sizes of the days before today, newest last, and today's, as the ledger keeps them.
    void measuredDays(const std::vector<std::map<std::string, std::uint64_t>>& days) {
        // For six entries, entry 0 is recorded five days back and entry 5 at daysAgo(0, 8), today.
        const int count = static_cast<int>(days.size());
        for (int i = 0; i < count; ++i) {
            ledger().recordFolderSizes(days[i], daysAgo(count - 1 - i, 8), world.calendar);
        }
        // The section only shows the new ledger rows after the vitals refresh and a settle.
        model->vitals().refreshFolders(world.now);
        settle();
    }

    VitalsFolderSection& section() { return view->whatChanged().folders(); }
    const VitalsFolderSection::RowWidgets& row(std::size_t i) { return section().rows().at(i); }
    bool shown(const QWidget& widget) { return widget.isVisibleTo(top.get()); }

    // Downloads measures 3 GB, desktop is refused, and nothing is partly measured. The fields are
    // sizes, then refused folders, then partly measured ones.
    FolderSizer::Result result{{{"downloads", 3'000'000'000}}, {"desktop"}, {}};
    std::promise<void> open;
    // Built from the first promise, so the first walk already waits without a call to rearm().
    std::shared_future<void> gate = open.get_future().share();
    bool released = false;
    VitalsView* view = nullptr;
    std::unique_ptr<QWidget> top;
};

TEST_F(VitalsFolderSectionTest, WaitingThenMeasuringThenRows) {
    EXPECT_EQ(section().state(), State::waiting);
    EXPECT_TRUE(shown(section().waitingNote()));
    EXPECT_EQ(section().waitingNote().text(), notedToday);
    EXPECT_TRUE(shown(section().measureNow()));
    EXPECT_FALSE(shown(section().measuredAt()));
    EXPECT_FALSE(shown(section().access()));

    // The model is measuring at once, but the section only shows it after settle().
    section().measureNow().click();
    EXPECT_TRUE(model->vitals().isMeasuringFolders());
    settle();
    EXPECT_EQ(section().state(), State::measuring);
    EXPECT_TRUE(shown(section().measuringLine()));
    EXPECT_FALSE(shown(section().measureNow()));
    EXPECT_FALSE(shown(section().waitingNote()));
    EXPECT_FALSE(shown(section().weekSummary()));

    release();
    finishMeasuring();
    EXPECT_EQ(section().state(), State::rows);
    EXPECT_FALSE(shown(section().measuringLine()));
    EXPECT_TRUE(shown(section().measureNow()));
    EXPECT_TRUE(shown(section().measuredAt()));
    EXPECT_TRUE(section().measuredAt().text().startsWith("Measured "));
    // Measured for the first time, refused, and neither.
    EXPECT_EQ(row(0).sizes->text(), "3.0 GB");
    EXPECT_TRUE(shown(*row(0).firstReading));
    EXPECT_FALSE(shown(*row(0).changeColumn));
    EXPECT_EQ(row(1).sizes->text(), "No access");
    EXPECT_FALSE(shown(*row(1).firstReading));
    EXPECT_EQ(row(2).sizes->text(), "Not measured today");
    EXPECT_TRUE(shown(section().rowNote()));
    EXPECT_EQ(section().rowNote().text(), notedToday);
    EXPECT_TRUE(shown(section().access()));
    EXPECT_EQ(section().access().text(), "Some folders can't be read. Check their permissions.");

    // Measuring again, the refusal of the last measurement still shows.
    rearm();
    section().measureNow().click();
    settle();
    EXPECT_EQ(section().state(), State::measuring);
    // The access warning belongs to the last finished measurement, so it stays while the next one
    // runs, and the measured time is hidden.
    EXPECT_TRUE(shown(section().access()));
    EXPECT_FALSE(shown(section().measuredAt()));
}

// "Measure now" gives way to the measuring line while it runs, and the focus with it, not to the pane; the
// focus is back on the button when the measuring is done, and a second Space measures again.
TEST_F(VitalsFolderSectionTest, TheFocusStaysWithMeasureNowWhileItMeasures) {
    // The window's own focus: a window kept off the screen is never the active one.
    section().measureNow().setFocus(Qt::TabFocusReason);
    ASSERT_EQ(top->focusWidget(), &section().measureNow());
    QTest::keyClick(&section().measureNow(), Qt::Key_Space);
    settle();
    ASSERT_EQ(section().state(), State::measuring);
    // The hidden button's focus moves to the spinner, whose accessible name lists the three
    // folders being walked.
    EXPECT_EQ(top->focusWidget(), &section().spinner());
    QAccessibleInterface* spinner = QAccessible::queryAccessibleInterface(&section().spinner());
    EXPECT_EQ(spinner->text(QAccessible::Name), "Measuring Downloads, Desktop and Documents…");

    release();
    finishMeasuring();
    ASSERT_EQ(section().state(), State::rows);
    EXPECT_EQ(top->focusWidget(), &section().measureNow());
    rearm();
    // The key goes to whatever holds the focus now, which only starts a walk if the focus really
    // came back to "Measure now".
    QTest::keyClick(top->focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(model->vitals().isMeasuringFolders());
}

// "Measure now" hands the focus to the measuring line and back, which a quick walk makes too quick to hear:
// the measurement the person asked for is said as it ends, with what it could not read. One that ran by
// itself, or a refresh after, says nothing.
TEST_F(VitalsFolderSectionTest, AMeasurementAskedForIsSaidAsItEnds) {
    // Taking the announcement also clears it, so each call sees only what was said since the one
    // before.
    const auto said = [this] { return testing_support::takeAnnounced(section()); };
    section().measureNow().click();
    settle();
    ASSERT_EQ(section().state(), State::measuring);
    EXPECT_EQ(said(), QString());
    release();
    finishMeasuring();
    ASSERT_TRUE(shown(section().measuredAt()));
    EXPECT_EQ(said(),
              section().measuredAt().text() + ". Some folders can't be read. Check their permissions.");
    // A plain refresh with the same figures must not repeat the announcement.
    model->ingestVitals(vitals());
    settle();
    EXPECT_EQ(said(), QString());

    rearm();
    world.advance(120);
    // This walk is started through the model rather than the button, so there is no request to
    // answer.
    model->vitals().measureFoldersIfNeeded(world.now, true, false);
    settle();
    release();
    finishMeasuring();
    EXPECT_EQ(said(), QString()) << "nobody asked";
}

// A walk that ends before the view's next refresh is never seen running: its new time says it ended.
TEST_F(VitalsFolderSectionTest, AMeasurementTooQuickToBeSeenRunningIsSaidByItsNewTime) {
    // A standalone section with one folder and no model: its figures are fed in by hand through
    // setFigures().
    VitalsFolderSection quick({{"downloads", "Downloads", "/home/pea/Downloads"}});
    const auto figures = [this](Date measuredAt) {
        VitalsFolderSection::Figures shown;
        shown.sizesToday = {{"downloads", 2'000'000}};
        shown.measuredAt = measuredAt;
        shown.now = world.now;
        shown.calendar = world.calendar;
        return shown;
    };
    const auto said = [&quick] { return testing_support::takeAnnounced(quick); };
    quick.setFigures(figures(world.now - 3600));
    quick.measureNow().click();
    // After the click, the same old time still means the asked-for walk has not ended.
    quick.setFigures(figures(world.now - 3600));
    EXPECT_EQ(said(), QString()) << "the last measurement is not the one asked for";
    // A measured time newer than the last one ends the request, and it is said once, with nothing
    // to add about access.
    quick.setFigures(figures(world.now));
    EXPECT_EQ(said(), quick.measuredAt().text() + ".");
    // The same figures again say nothing, because the request was used up by the previous call.
    quick.setFigures(figures(world.now));
    EXPECT_EQ(said(), QString());
}

TEST_F(VitalsFolderSectionTest, AFolderMeasuredOnlyInPartIsNamedUntilAWholeMeasurement) {
    // Documents is measured at 2 MB but flagged as partly measured, and nothing is refused, so
    // only the partly measured note should appear.
    result = {{{"downloads", 3'000'000'000}, {"documents", 2'000'000}}, {}, {"documents"}};
    section().measureNow().click();
    release();
    finishMeasuring();
    EXPECT_EQ(row(2).sizes->text(), "2.0 MB");
    EXPECT_FALSE(shown(section().access()));
    EXPECT_TRUE(shown(section().partlyMeasured()));
    EXPECT_EQ(section().partlyMeasured().text(),
              "Partly measured: Documents. Some folders inside can't be read.");

    rearm();
    section().measureNow().click();
    settle();
    EXPECT_TRUE(shown(section().partlyMeasured())) << "it tells of the last measurement";
    // Clearing it while the walk is blocked changes what that walk returns, so the note disappears
    // only once it finishes.
    result.partlyMeasured.clear();
    release();
    finishMeasuring();
    EXPECT_FALSE(shown(section().partlyMeasured()));
}

TEST_F(VitalsFolderSectionTest, ASizeRecordedTodayWinsOverALaterRefusal) {
    // Desktop got a size ten minutes ago today. The walk then refuses it: the model lists it as
    // refused, yet the row keeps the recorded size as a first reading.
    ledger().recordFolderSizes({{"desktop", 2'000'000}}, world.now - 600, world.calendar);
    section().measureNow().click();
    release();
    finishMeasuring();
    EXPECT_EQ(model->vitals().folderDenied().count("desktop"), 1u);
    EXPECT_EQ(row(1).sizes->text(), "2.0 MB");
    EXPECT_TRUE(shown(*row(1).firstReading));
}

TEST_F(VitalsFolderSectionTest, AWeekOfGrowthShowsChangesSparklinesAndTheWeekSummary) {
    // Five earlier days and today. Downloads goes from 4.2 GB to 5.6 GB (+1.4 GB since yesterday)
    // and from 1.0 GB to 5.6 GB (+4.6 GB) over the week. Desktop changes by 3.0 to 2.5 GB (−500
    // MB), and by 4.0 to 2.5 GB (−1.5 GB) over the week. Documents never moves.
    measuredDays({{{"downloads", 1'000'000'000}, {"desktop", 4'000'000'000}, {"documents", 700'000'000}},
                  {{"downloads", 1'500'000'000}, {"desktop", 4'000'000'000}, {"documents", 700'000'000}},
                  {{"downloads", 2'200'000'000}, {"desktop", 3'800'000'000}, {"documents", 700'000'000}},
                  {{"downloads", 2'200'000'000}, {"desktop", 3'000'000'000}, {"documents", 700'000'000}},
                  {{"downloads", 4'200'000'000}, {"desktop", 3'000'000'000}, {"documents", 700'000'000}},
                  {{"downloads", 5'600'000'000}, {"desktop", 2'500'000'000}, {"documents", 700'000'000}}});
    EXPECT_EQ(section().state(), State::rows);
    EXPECT_EQ(row(0).sizes->text(), "4.2 GB → 5.6 GB");
    EXPECT_EQ(row(0).change->text(), "+1.4 GB");
    // Growth uses the primary text tone; the shrinking Desktop row below uses the secondary one.
    EXPECT_EQ(row(0).change->palette().color(QPalette::WindowText),
              Theme::text(Theme::Tone::primary, section().palette()));
    EXPECT_TRUE(shown(*row(0).since));
    EXPECT_EQ(row(0).since->text(), "since yesterday");
    EXPECT_TRUE(shown(*row(0).sparkline));
    // One sparkline point for each of the six recorded days.
    EXPECT_EQ(row(0).sparkline->points().size(), 6u);
    EXPECT_EQ(row(0).sparkline->toolTip(), "Last 7 days: +4.6 GB");

    EXPECT_EQ(row(1).change->text(), minus + "500 MB");
    EXPECT_EQ(row(1).change->palette().color(QPalette::WindowText),
              Theme::text(Theme::Tone::secondary, section().palette()));
    EXPECT_TRUE(shown(*row(1).since));

    EXPECT_EQ(row(2).sizes->text(), "700 MB → 700 MB");
    EXPECT_EQ(row(2).change->text(), "no change");
    // An unchanged folder gets no "since yesterday".
    EXPECT_FALSE(shown(*row(2).since));

    EXPECT_FALSE(shown(section().rowNote()));
    EXPECT_TRUE(shown(section().weekSummary()));
    // Documents did not move and is left out of the week summary.
    EXPECT_EQ(section().weekSummary().text(), "Last 7 days: Downloads +4.6 GB · Desktop " + minus + "1.5 GB");
}

TEST_F(VitalsFolderSectionTest, WaitingWithEarlierSizesSaysNoFolderMoved) {
    // A size from two days ago but none today keeps the section waiting, with a note about
    // movement instead of the first-day note.
    ledger().recordFolderSizes({{"downloads", 1'000'000'000}}, daysAgo(2), world.calendar);
    model->vitals().refreshFolders(world.now);
    settle();
    EXPECT_EQ(section().state(), State::waiting);
    EXPECT_EQ(section().waitingNote().text(), "No folder moved by more than 250 MB.");
    EXPECT_FALSE(shown(section().weekSummary()));
}

TEST_F(VitalsFolderSectionTest, FreeSpaceThatMovedElsewhereIsExplained) {
    // A single snapshot from a day earlier gives the model a free space figure to compare against.
    // The folders below move only 10 MB, so the change in storage is put down to elsewhere on the
    // disk.
    ledger().snapshots = {VitalsSnapshot(world.now - 86400, 6ull << 30, 0, MemoryPressure::normal, 205'000'000'000)};
    measuredDays({{{"downloads", 1'000'000'000}}, {{"downloads", 1'010'000'000}}});
    ASSERT_TRUE(model->vitals().storageMovedElsewhere());
    EXPECT_TRUE(shown(section().rowNote()));
    EXPECT_EQ(section().rowNote().text(), "These folders barely moved. The change is elsewhere on the disk — "
                                          "caches, app data, or files outside them.");
}

TEST_F(VitalsFolderSectionTest, EachRowShowsItsFolderInTheFileManager) {
    for (const auto& r : section().rows()) {
        EXPECT_EQ(r.reveal->toolTip(), "Show in file manager");
    }
    EXPECT_EQ(row(0).reveal->accessibleName(), "Show Downloads in file manager");
    // Row 2 is Documents, and its path is what the fixture records as opened.
    row(2).reveal->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), QUrl::fromLocalFile("/home/pea/Documents"));
    // When the folder opened, no tooltip is shown.
    EXPECT_FALSE(QToolTip::isVisible()) << "an opened folder needs no word";
}

TEST_F(VitalsFolderSectionTest, ADesktopWithoutAFileManagerGetsAShortLine) {
    // Opening is still attempted and recorded, but it reports failure, so the section shows the
    // short line as a tooltip instead.
    fileManagerOpens = false;
    row(0).reveal->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8(Copy::noFileManager.data()));
    // Hidden so the tooltip does not stay visible into later tests.
    QToolTip::hideText();
}

} // namespace
} // namespace halvrick::vitalstest
