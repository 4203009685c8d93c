/*
 * Tests the model's actions taken on request: a poke answered in each personality, the test
 * heads-up with and without a roast target, quit questions and their outcome line, the weekly
 * summary, seeded challenges and a seeded sample week. Every test starts from a model that
 * ModelTest's make() builds and the fixture then starts. The tests drive it through its blame(),
 * habits() and stats() parts, then read what it spoke from spoken and the clock, stored defaults
 * and quit result from world.
 */
#include "AppModelFakes.h"
#include "core/HeadsUp.h"
#include "model/Copy.h"

#include <gmock/gmock.h>

namespace halvrick {
namespace {

using fakes::app;
using fakes::ModelTest;
using fakes::processSample;

class AppModelActionsTest : public ModelTest {
protected:
    // Every test here needs no environment switch, so make() runs at once; switches would have to
    // be set in world.environment before it.
    AppModelActionsTest() {
        make();
        model->start();
    }
};

// Each personality in turn is set and the pea poked once. The last card spoken must carry that
// voice's line, the grateful face on a chill heat styled as the model styles it, and 3 seconds;
// the momentary face turns grateful as well.
TEST_F(AppModelActionsTest, APokeIsAnsweredInEveryVoice) {
    const std::vector<std::pair<Personality, std::string>> replies{
        {Personality::mild, "Yes? I'm right here."},
        {Personality::dramatic, "You POKED me. I felt that in my stem."},
        {Personality::deadpan, "That was a poke. Okay."},
        {Personality::gremlin, "hehe. that tickled. do it again."},
    };
    for (const auto& [personality, reply] : replies) {
        // Only the personality changes between rounds, so a reply left from the previous voice
        // would fail the text check.
        settings->setPersonality(personality);
        model->pokePea();
        ASSERT_FALSE(spoken.empty());
        EXPECT_EQ(spoken.back().text, reply);
        EXPECT_EQ(spoken.back().face, model->styled(face(FaceState::grateful, HeatState::chill)));
        EXPECT_EQ(spoken.back().duration, 3.0);
        EXPECT_EQ(model->momentaryFace(), FaceState::grateful);
    }
}

// The test heads-up speaks the meltdown heads-up text and names the roast entry as its app: none
// before any process sample, the browser after one.
TEST_F(AppModelActionsTest, TheRoastAndTheTestHeadsUpPassOverTheSystem) {
    EXPECT_EQ(model->blame().roastEntry(), std::nullopt);
    model->showTestHeadsUp();
    EXPECT_EQ(spoken.back().text, Copy::headsUp(HeadsUp::heatingUp(HeatState::meltdown, std::nullopt, 0),
                                                settings->personality()));

    const AppKey browser = app("Browser");
    // The system takes 2 and the browser 1 in this sample. The system leads topApps, yet no
    // culprit is named, and the roast entry passes over the system to the browser.
    model->ingestProcesses(processSample(world.now, 2, {{AppKey::system(), 2}, {browser, 1}}));
    ASSERT_FALSE(model->blame().topApps().empty());
    ASSERT_EQ(model->blame().topApps().front().app, AppKey::system());
    ASSERT_EQ(model->blame().culprit(), std::nullopt);
    ASSERT_TRUE(model->blame().roastEntry());
    EXPECT_EQ(model->blame().roastEntry()->app, browser);
    model->showTestHeadsUp();
    EXPECT_EQ(spoken.back().text, Copy::headsUp(HeadsUp::heatingUp(HeatState::meltdown, browser, 0),
                                                settings->personality()));
}

// The outcome line answers the last quit: a new question on another row (or the same) clears it.
TEST_F(AppModelActionsTest, ANewQuitQuestionClearsTheLastOutcome) {
    ProcessSampler::Sample sample = processSample(world.now, 2, {{app("Editor"), 1}, {app("Game"), 1}});
    // Each application is given one pid, so the quit has a process to ask.
    sample.pids = {{app("Editor"), {41}}, {app("Game"), {51}}};
    model->ingestProcesses(sample);
    // Asking only marks the row as the one being confirmed; confirmQuit acts on it and writes the
    // outcome line.
    model->blame().askToQuit(app("Editor"));
    EXPECT_EQ(model->blame().confirmingQuit(), app("Editor"));
    model->blame().confirmQuit();
    ASSERT_EQ(model->blame().quitMessage(), "Asked Editor to leave. Fingers crossed.");

    // Asking about the next row clears the success line before any answer is given.
    model->blame().askToQuit(app("Game"));
    EXPECT_EQ(model->blame().quitMessage(), std::nullopt);
    EXPECT_EQ(model->blame().confirmingQuit(), app("Game"));
    // With quitSucceeds false, the fake world reports the quit as refused, which gives the other
    // outcome line.
    world.quitSucceeds = false;
    model->blame().confirmQuit();
    ASSERT_EQ(model->blame().quitMessage(), "Game didn't want to go. Try quitting it yourself.");

    // Processes and the system have no Quit: nothing changes.
    for (const AppKey& key : {AppKey{AppKey::Kind::process, "backupd", "backupd"}, AppKey::system()}) {
        model->blame().askToQuit(key);
        EXPECT_EQ(model->blame().confirmingQuit(), std::nullopt);
        EXPECT_EQ(model->blame().quitMessage(), "Game didn't want to go. Try quitting it yourself.");
    }
}

// At 19:00 on the day set in world.calendar, opening the popover offers the weekly summary.
// Marking it seen stores that day in defaults, and a later opening on the same evening does not
// offer it again.
TEST_F(AppModelActionsTest, TheWeeklySummarySeenOnSundayEveningIsNoLongerOffered) {
    world.now = world.calendar.date(2026, 3, 8, 19, 0, 0);
    model->popoverWillOpen(false);
    EXPECT_TRUE(model->habits().wrappedReady());
    model->habits().markWrappedSeen(world.now);
    EXPECT_FALSE(model->habits().wrappedReady());
    // The seen day is stored as a year-month-day string of world.now's day.
    EXPECT_EQ(world.defaults->getString("wrappedSeenDay"), "2026-03-08");
    model->popoverWillOpen(false);
    EXPECT_FALSE(model->habits().wrappedReady());
}

// The seeds (0, 0) and (7, 0) are out of range and leave no challenge and an empty ledger. (3, 3)
// starts one whose progress counts 3 met days, and (6, 0) then ends it as failed and speaks its
// announcement.
TEST_F(AppModelActionsTest, SeededChallengesWinLoseOrWaitAndOutOfRangeSeedsDoNothing) {
    model->habits().seedChallengeForDebug(0, 0);
    model->habits().seedChallengeForDebug(7, 0);
    EXPECT_EQ(model->habits().activeChallenge(), std::nullopt);
    EXPECT_TRUE(model->stats().ledger().days.empty());

    model->habits().seedChallengeForDebug(3, 3);
    ASSERT_TRUE(model->habits().activeChallenge());
    EXPECT_EQ(model->habits().challengeProgress(world.now)->metDays, 3);

    model->habits().seedChallengeForDebug(6, 0);
    EXPECT_EQ(model->habits().activeChallenge(), std::nullopt);
    ASSERT_TRUE(model->habits().challengeResult());
    EXPECT_EQ(model->habits().challengeResult()->outcome, ChallengeResult::Outcome::failed);
    EXPECT_EQ(spoken.back().text, Copy::challengeAnnouncement(*model->habits().challengeResult()));
}

// seedSampleWeek emits statsSeeded once and fills the ledger's last seven days. Each day has 21600
// active seconds (six hours), the listed sweating seconds and no meltdown, and days 1, 3 and 5
// have one break each.
TEST_F(AppModelActionsTest, ASeededWeekFillsSevenDaysWithTheirHeat) {
    int seeded = 0;
    QObject::connect(&model->habits(), &HabitsModel::statsSeeded, [&] { ++seeded; });
    model->habits().seedSampleWeek();
    EXPECT_EQ(seeded, 1);
    const std::vector<DailyTotals> week = model->stats().ledger().dailyTotals(7, world.now, world.calendar);
    ASSERT_EQ(week.size(), 7u);
    // Oldest first; heat above an hour would melt down, and every other day has a break.
    const std::vector<double> sweating{300, 2400, 900, 3600, 1800, 600, 0};
    for (std::size_t i = 0; i < week.size(); ++i) {
        EXPECT_EQ(week[i].sweatingSeconds, sweating[i]) << i;
        EXPECT_EQ(week[i].meltdownSeconds, 0) << i;
        EXPECT_EQ(week[i].activeSeconds, 21600) << i;
        EXPECT_EQ(week[i].breaksTaken, i % 2 == 1 ? 1 : 0) << i;
    }
    // With today filled in, today has a grade.
    EXPECT_TRUE(model->habits().todayGrade(world.now));
}

} // namespace
} // namespace halvrick
