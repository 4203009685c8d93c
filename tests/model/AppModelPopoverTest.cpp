/*
 * Checks the popover side of the app model against the fake world from AppModelFakes. Each case
 * builds a model and drives it with popoverWillOpen, popoverDidClose, setPopoverWatched, ticks and
 * injected process samples or listings. It then reads back the line, the suppression note, the
 * blame state, and the breakdown timer and sampler. The wrapped-offer cases set the clock and a
 * stored seen-day before make(), so the model is built on them. The evening-summary cases write
 * straight into the stats ledger and read the summary built from it.
 */
#include "AppModelFakes.h"
#include "model/Copy.h"

#include <gmock/gmock.h>

namespace halvrick {
namespace {

using fakes::app;
using fakes::ModelTest;
using fakes::processSample;
using testing::Contains;
using testing::IsEmpty;

// Every case here starts from a model that is built and started, so ticks and openings behave as
// in a running app.
class AppModelPopoverTest : public ModelTest {
protected:
    AppModelPopoverTest() {
        make();
        model->start();
    }
};

// Opening must clear any pending quit and start the listing timer. Closing must stop the timer and
// drop the system parts.
TEST_F(AppModelPopoverTest, OpeningDrawsAFreshLineClearsTheQuitPromptAndStartsTheListing) {
    // Every drawn line must come from the chill/mild pool, which is the state a fresh model is
    // expected to be in.
    const std::vector<std::string> lines = Copy::heatLines(HeatState::chill, Personality::mild);
    model->blame().setConfirmingQuit(app("Editor"));
    std::string previous = model->line();
    // The flag alternates true, false, true, false, true. Each of the five openings must still
    // produce a line different from the one before, so the pool needs at least two lines.
    for (int i = 0; i < 5; ++i) {
        model->popoverWillOpen(i % 2 == 0);
        EXPECT_NE(model->line(), previous);
        EXPECT_THAT(lines, Contains(model->line()));
        previous = model->line();
    }
    EXPECT_TRUE(model->isPopoverOpen());
    EXPECT_TRUE(model->debugUnlocked());
    EXPECT_EQ(model->blame().confirmingQuit(), std::nullopt);
    EXPECT_EQ(model->blame().quitMessage(), std::nullopt);
    // The listing repeats at an interval of 2 for as long as the popover is open.
    EXPECT_TRUE(world.breakdownTimer->isActive());
    EXPECT_EQ(world.breakdownTimer->interval, 2);

    // Closing drops the parts as well as stopping the timer, so the next opening cannot show parts
    // computed before it.
    model->popoverDidClose();
    EXPECT_FALSE(model->isPopoverOpen());
    EXPECT_FALSE(world.breakdownTimer->isActive());
    EXPECT_THAT(model->blame().systemParts(), IsEmpty());
}

// The failure line replaces the current line at once, with no reopening needed. It then survives
// every reopening until the failure is cleared, after which the next opening draws from the heat
// pool again.
TEST_F(AppModelPopoverTest, ABrokenSamplerKeepsItsLineAcrossOpenings) {
    const std::string broken = "I can't read what your computer is doing right now.";
    model->popoverWillOpen(false);
    model->setSimulatingSamplerFailure(true);
    EXPECT_EQ(model->line(), broken);
    for (int i = 0; i < 3; ++i) {
        model->popoverDidClose();
        model->popoverWillOpen(false);
        EXPECT_EQ(model->line(), broken);
    }

    model->setSimulatingSamplerFailure(false);
    model->popoverDidClose();
    model->popoverWillOpen(false);
    EXPECT_THAT(Copy::heatLines(HeatState::chill, Personality::mild), Contains(model->line()));
}

// Breakdown parts come from the difference between two listings of the same pid. Here the first
// listing (cpu 0) only sets a baseline, and the second (cpu 4) yields one part for pid 7.
TEST_F(AppModelPopoverTest, EachOpeningStartsFromAnEmptyBreakdown) {
    model->popoverWillOpen(false);
    for (double cpu : {0.0, 4.0}) {
        world.advance(2);
        model->blame().ingestListing({{7, cpu, "/usr/bin/indexer"}}, world.now);
    }
    ASSERT_EQ(model->blame().systemParts().size(), 1U);
    model->popoverDidClose();
    // Reopening resets the baseline. If the old one survived, the cpu 8 listing would be measured
    // against 4 and produce a part.
    model->popoverWillOpen(false);
    world.advance(2);
    // The first listing after opening only sets the baseline again.
    model->blame().ingestListing({{7, 8.0, "/usr/bin/indexer"}}, world.now);
    EXPECT_THAT(model->blame().systemParts(), IsEmpty());
}

// While the popover is open, each tick recomputes the note. After closing, ticks leave it alone,
// so the full-screen note outlives the full-screen state, and the next opening reads the current
// situation.
TEST_F(AppModelPopoverTest, TheSuppressionNoteFollowsTheTickOnlyWhileOpen) {
    world.microphoneInUse = true;
    model->popoverWillOpen(false);
    EXPECT_EQ(model->suppressionNote(), "Shh. You're on a call. Breaks and heads-ups can wait.");
    EXPECT_EQ(model->popoverFaceWithoutStyle(), face(FaceState::shh, HeatState::chill));

    world.microphoneInUse = false;
    world.fullScreen = true;
    tick(5, 6);
    EXPECT_EQ(model->suppressionNote(), "Shh. You're in full screen. I'll keep quiet.");

    model->popoverDidClose();
    world.fullScreen = false;
    tick(5, 6);
    EXPECT_EQ(model->suppressionNote(), "Shh. You're in full screen. I'll keep quiet.");

    // Quiet hours reach the tracker with the next tick.
    settings->setQuietHoursEnabled(true);
    // 8 * 60 = 480 and 10 * 60 = 600 give a two-hour window. The tick before opening is what hands
    // it to the tracker.
    settings->setQuietStartMinute(8 * 60);
    settings->setQuietEndMinute(10 * 60);
    tick(5, 6);
    model->popoverWillOpen(false);
    EXPECT_EQ(model->suppressionNote(), "Quiet hours. I'm not saying a word.");
}

// The popover content as a window that stays open all day: only while someone looks at it does it cost
// what an open popover does, and when looked at again it shows the moment, not the last one it saw.
TEST_F(AppModelPopoverTest, AWindowLeftOpenCountsAsOpenOnlyWhileWatched) {
    // Two listings give pid 7 one part, and a quit confirmation is pending, so the test can see
    // what unwatching clears and what rewatching keeps.
    model->popoverWillOpen(false);
    for (double cpu : {0.0, 4.0}) {
        world.advance(2);
        model->blame().ingestListing({{7, cpu, "/usr/bin/indexer"}}, world.now);
    }
    ASSERT_EQ(model->blame().systemParts().size(), 1U);
    model->blame().setConfirmingQuit(app("Editor"));
    const std::string line = model->line();

    // Unwatching costs the same as closing: timer stopped, parts dropped, and ticks no longer
    // update the note, even with the microphone on.
    model->setPopoverWatched(false);
    EXPECT_FALSE(model->isPopoverOpen());
    EXPECT_FALSE(world.breakdownTimer->isActive()) << "no listing for a window nobody sees";
    EXPECT_THAT(model->blame().systemParts(), IsEmpty()) << "no parts left to go stale";
    world.microphoneInUse = true;
    tick(5, 6);
    EXPECT_EQ(model->suppressionNote(), std::nullopt);
    // Process samples are still taken in while nobody watches, so the top apps are current once
    // the window is looked at again.
    model->ingestProcesses(processSample(world.now, 2, {{app("Compiler"), 1.5}}));

    // Watching again restarts the listing at once and recomputes the note from the live microphone
    // state. Unlike popoverWillOpen, it keeps the line and the pending quit confirmation.
    model->setPopoverWatched(true);
    EXPECT_TRUE(model->isPopoverOpen());
    EXPECT_TRUE(world.breakdownTimer->isActive());
    EXPECT_TRUE(world.breakdownSampler->isRunning()) << "the listing is asked for at once, not a sweep later";
    EXPECT_EQ(model->suppressionNote(), "Shh. You're on a call. Breaks and heads-ups can wait.");
    ASSERT_FALSE(model->blame().topApps().empty());
    EXPECT_EQ(model->blame().topApps().front().app, app("Compiler"));
    EXPECT_EQ(model->line(), line) << "a glance is not an opening: the line stays";
    EXPECT_EQ(model->blame().confirmingQuit(), app("Editor"));

    // Watched twice is still one opening; closed is closed.
    model->setPopoverWatched(true);
    EXPECT_EQ(model->line(), line);
    model->popoverDidClose();
    EXPECT_FALSE(world.breakdownTimer->isActive());
}

// Each row is one clock setting. name becomes the test-name suffix, seenToday says whether today's
// key is stored as already seen, and ready is the expected wrappedReady().
struct WrappedCase {
    const char* name;
    int day; // of March 2026: the 7th is a Saturday, the 8th a Sunday
    int hour;
    int minute;
    bool seenToday;
    bool ready;
};

class WrappedOfferTest : public ModelTest, public testing::WithParamInterface<WrappedCase> {};

// The table expects the offer only on the Sunday from 18:00 on, and only while today is not stored
// as seen. So Sunday 17:59 and Saturday 23:00 give false, 18:00 and 23:59 give true, and Sunday
// 19:00 with today stored gives false.
TEST_P(WrappedOfferTest, IsOfferedOnSundayEveningsUntilSeen) {
    const WrappedCase& c = GetParam();
    world.now = world.calendar.date(2026, 3, c.day, c.hour, c.minute);
    if (c.seenToday) {
        // The key is built with the same dayKey function and calendar the model uses, so it
        // matches today exactly whatever the key's format.
        world.defaults->setString("wrappedSeenDay", StatsLedger::dayKey(world.now, world.calendar));
    } else {
        // Storing some earlier day's key means the offer has not been seen today.
        world.defaults->setString("wrappedSeenDay", "2026-03-01");
    }
    // The model is built after the clock and defaults are set. It is not started; opening the
    // popover is enough to evaluate readiness.
    make();
    model->popoverWillOpen(false);
    EXPECT_EQ(model->habits().wrappedReady(), c.ready);
}

INSTANTIATE_TEST_SUITE_P(Cases, WrappedOfferTest,
                         testing::Values(WrappedCase{"SaturdayNight", 7, 23, 0, false, false},
                                         WrappedCase{"SundayBeforeSix", 8, 17, 59, false, false},
                                         WrappedCase{"SundayAtSix", 8, 18, 0, false, true},
                                         WrappedCase{"SundayLate", 8, 23, 59, false, true},
                                         WrappedCase{"SeenToday", 8, 19, 0, true, false}),
                         [](const testing::TestParamInfo<WrappedCase>& info) {
                             // Google Test requires generated names to be unique and made only of
                             // letters, digits and underscores, which the row names satisfy.
                             return std::string(info.param.name);
                         });

// With nothing booked for the key, the summary echoes the key and reports zero totals, no grade
// and no culprit.
TEST_F(AppModelPopoverTest, AnEveningWithoutRecordsHasNoGradeAndNothingCounted) {
    const EveningSummary summary = model->habits().buildEveningSummary("2026-03-04", world.now);
    EXPECT_EQ(summary.dayKey, "2026-03-04");
    EXPECT_EQ(summary.grade, std::nullopt);
    EXPECT_EQ(summary.heatSeconds, 0);
    EXPECT_EQ(summary.breaksTaken, 0);
    EXPECT_EQ(summary.culprit, std::nullopt);
}

// Booked on one day: heat 600 s sweating plus 300 s meltdown gives 900. One break is taken. Sweat
// of 500 for Compiler against 100 for Browser makes Compiler the culprit, since it has the larger
// total.
TEST_F(AppModelPopoverTest, AnEveningSummarySumsTheHotTimeAndNamesTheCulprit) {
    const Date day = world.calendar.date(2026, 3, 4, 14);
    StatsLedger& ledger = model->stats().ledger();
    ledger.addHeat(600, HeatState::sweating, day, world.calendar);
    ledger.addHeat(300, HeatState::meltdown, day, world.calendar);
    // 4 * 3600 = 14400 active seconds feed only the grade, which is checked against the ledger's
    // own totals.
    ledger.addActive(4 * 3600, day, world.calendar);
    ledger.recordBreakTaken(day, world.calendar);
    ledger.addSweat(500, app("Compiler"), day, world.calendar);
    ledger.addSweat(100, app("Browser"), day, world.calendar);

    const EveningSummary summary = model->habits().buildEveningSummary("2026-03-04", world.now);
    EXPECT_EQ(summary.heatSeconds, 900);
    EXPECT_EQ(summary.breaksTaken, 1);
    EXPECT_EQ(summary.culprit, "Compiler");
    ASSERT_TRUE(summary.grade);
    // dailyTotals with a count of 1 ending at `day` yields that single day, so the summary must
    // grade it exactly as DailyGrade::evaluate does.
    EXPECT_EQ(summary.grade, DailyGrade::evaluate(ledger.dailyTotals(1, day, world.calendar).back()));

    // A key that names no day falls back to the given time, today here.
    EXPECT_EQ(model->habits().buildEveningSummary("yesterday", day).heatSeconds, 900);
}

// The sample's CPU figures of 2, 1 and 0.5 rank Compiler, Browser, Chat. Each round of ignoring
// then moves the blame down that ranking.
TEST_F(AppModelPopoverTest, IgnoringTheCulpritBlamesTheNextOneInAFreshLine) {
    world.picks = {0, 1, 2};
    tick(90);
    model->ingestProcesses(
        processSample(world.now, 2, {{app("Compiler"), 2}, {app("Browser"), 1}, {app("Chat"), 0.5}}));
    ASSERT_EQ(model->blame().culprit()->app, app("Compiler"));
    const std::string compilerLine = model->blame().blameLine();
    EXPECT_NE(compilerLine.find("Compiler"), std::string::npos);

    // Ignoring someone else keeps the sentence.
    model->blame().setIgnoredNames({{app("Chat").id, "Chat"}});
    // refresh() is called after each change of ignored names, before anything is read back.
    model->blame().refresh();
    EXPECT_EQ(model->blame().blameLine(), compilerLine);
    EXPECT_EQ(model->blame().topApps().size(), 2U);

    model->blame().setIgnoredNames({{app("Chat").id, "Chat"}, {app("Compiler").id, "Compiler"}});
    model->blame().refresh();
    EXPECT_EQ(model->blame().culprit()->app, app("Browser"));
    EXPECT_NE(model->blame().blameLine().find("Browser"), std::string::npos);

    model->blame().setIgnoredNames(
        {{app("Chat").id, "Chat"}, {app("Compiler").id, "Compiler"}, {app("Browser").id, "Browser"}});
    model->blame().refresh();
    // With every sampled app ignored there is no culprit, and the fixed nobody line is used.
    EXPECT_EQ(model->blame().culprit(), std::nullopt);
    EXPECT_EQ(model->blame().blameLine(), "Nobody's bothering me right now.");
}

TEST_F(AppModelPopoverTest, QuittingAsksTheDirectoryWithTheSampledProcessesAndSaysHowItWent) {
    // With no confirmation pending, confirmQuit sends nothing and sets no message.
    model->blame().confirmQuit();
    EXPECT_THAT(world.quitRequests, IsEmpty());
    EXPECT_EQ(model->blame().quitMessage(), std::nullopt);

    // The pid map is what a quit request carries. Editor's pids 41 and 42 must arrive in that
    // order.
    ProcessSampler::Sample sample = processSample(world.now, 2, {{app("Editor"), 1}});
    sample.pids = {{app("Editor"), {41, 42}}};
    model->ingestProcesses(sample);
    model->blame().setConfirmingQuit(app("Editor"));
    model->blame().confirmQuit();
    ASSERT_EQ(world.quitRequests.size(), 1U);
    EXPECT_EQ(world.quitRequests[0].second, (std::vector<std::int32_t>{41, 42}));
    EXPECT_EQ(model->blame().confirmingQuit(), std::nullopt);
    EXPECT_EQ(model->blame().quitMessage(), "Asked Editor to leave. Fingers crossed.");
    // A quit that goes out successfully also clears the confirmation and shows the grateful face
    // for a moment.
    EXPECT_EQ(model->momentaryFace(), FaceState::grateful);

    world.quitSucceeds = false;
    world.advance(3);
    // Game gets pids but no CPU entry, which shows that quitting looks apps up in the pid map.
    sample.pids[app("Game")] = {51};
    model->ingestProcesses(sample);
    model->blame().setConfirmingQuit(app("Game"));
    model->blame().confirmQuit();
    EXPECT_EQ(world.quitRequests.back().second, (std::vector<std::int32_t>{51}));
    // A failed quit gets its own message, no momentary face, and no leaving mark on the row.
    EXPECT_EQ(model->blame().quitMessage(), "Game didn't want to go. Try quitting it yourself.");
    EXPECT_EQ(model->momentaryFace(), std::nullopt);
    EXPECT_FALSE(model->blame().isLeaving(app("Game")));
}

// A quit that went out greys the row at once; a second quit of an application that has gone in the
// meantime (or was never in the last sample) is what the user wanted, not a failure.
TEST_F(AppModelPopoverTest, QuittingAnApplicationThatIsGoneIsNoFailure) {
    // A successful quit marks XTerm as leaving right away, before any new sample shows it gone.
    ProcessSampler::Sample sample = processSample(world.now, 2, {{app("XTerm"), 1}});
    sample.pids = {{app("XTerm"), {61}}};
    model->ingestProcesses(sample);
    model->blame().setConfirmingQuit(app("XTerm"));
    model->blame().confirmQuit();
    EXPECT_EQ(model->blame().quitMessage(), "Asked XTerm to leave. Fingers crossed.");
    EXPECT_TRUE(model->blame().isLeaving(app("XTerm")));

    // Once the directory reports XTerm gone, a second quit sends no request and counts as success.
    // The leaving mark stays, and the failing quit switch is never reached.
    world.goneApps.insert(app("XTerm").id);
    world.quitSucceeds = false;
    model->blame().setConfirmingQuit(app("XTerm"));
    model->blame().confirmQuit();
    EXPECT_EQ(world.quitRequests.size(), 1U) << "nothing is sent to an application that is gone";
    EXPECT_EQ(model->blame().quitMessage(), "XTerm has already left.");
    EXPECT_TRUE(model->blame().isLeaving(app("XTerm")));

    // An app with no pids in any sample is treated the same as one that is gone.
    model->blame().setConfirmingQuit(app("Never sampled"));
    model->blame().confirmQuit();
    EXPECT_EQ(model->blame().quitMessage(), "Never sampled has already left.");

    // Still listed once its old CPU time has left the blame window, it still runs: its row comes back.
    world.monotonic += std::chrono::seconds(10);
    EXPECT_FALSE(model->blame().isLeaving(app("XTerm")));
}

// A tick, one sample and another tick are enough for the readout to name the top app with its
// percentage. The stream message prints the whole readout when the substring is missing.
TEST_F(AppModelPopoverTest, TheReadoutNamesTheTopApplication) {
    tick(90);
    model->ingestProcesses(processSample(world.now, 2, {{app("Compiler"), 2}}));
    tick(90);
    EXPECT_NE(model->debugReadout().find(" · top Compiler 50% · rest "), std::string::npos)
        << model->debugReadout();
}

} // namespace
} // namespace halvrick
