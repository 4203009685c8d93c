/*
 * Tests the cool-down exercise and the heads-up card under a fake clock: the exercise's timing,
 * break count and sound, its hold once finished, and how it sits with rest prompts, breaks and the
 * rest switch. The fixture sets HALVRICK_LOG before make(), since the model reads its switches
 * when it is made, then starts the model and ticks 5 seconds before each test. breaksTaken reads
 * today's ledger entry. spoken, phases and world.logLines record what the model said, the rest
 * phases it passed through and what it logged.
 */
#include "AppModelFakes.h"
#include "core/CoolDownPattern.h"

#include <gmock/gmock.h>

namespace halvrick {
namespace {

using fakes::ModelTest;
using testing::ElementsAre;
using testing::IsEmpty;

class AppModelCoolDownTest : public ModelTest {
protected:
    AppModelCoolDownTest() {
        // An empty value still counts as set and turns logging on; the REST and HEADS-UP log lines
        // these tests read depend on it.
        world.environment["HALVRICK_LOG"] = "";
        make();
        model->start();
        tick(5);
    }

    // Today's break count from the ledger, or 0 when today has no entry yet.
    std::int64_t breaksTaken() const {
        const auto& days = model->stats().ledger().days;
        // The ledger is keyed by the day of world.now in world.calendar, so a clock set back a day
        // would read another entry.
        const auto day = days.find(StatsLedger::dayKey(world.now, world.calendar));
        return day == days.end() ? 0 : day->second.breaksTaken;
    }
};

// The exercise runs CoolDownPattern::totalSeconds of its own time. It finishes exactly at that
// mark, counts one break, and speaks "There. Better." with the wake-up face for 4 seconds. No
// sound plays while sounds are off.
TEST_F(AppModelCoolDownTest, TheExerciseRunsItsMinuteAndCountsAsOneBreak) {
    model->rest().startCoolDown();
    ASSERT_TRUE(model->rest().coolDown());
    EXPECT_EQ(model->rest().coolDown()->startedAt, world.now);
    EXPECT_EQ(model->menuBarFace(), model->styled(face(FaceState::coolingDown, HeatState::chill)));

    world.advance(10.125);
    // 10.125 seconds in, elapsed reads 10.
    EXPECT_DOUBLE_EQ(model->rest().coolDown()->elapsed, 10);
    EXPECT_FALSE(model->rest().coolDown()->isFinished);
    // A wall clock set back an hour neither ends the exercise nor stalls it.
    world.now = world.now - 3600;
    // This advance stops 0.125 s short of the end, counting the 10.125 s already run. The hour
    // taken off the wall clock changed neither the finish nor the progress.
    world.advance(CoolDownPattern::totalSeconds - 10.125 - 0.125);
    EXPECT_FALSE(model->rest().coolDown()->isFinished);
    EXPECT_THAT(spoken, IsEmpty());

    // The last 0.125 s ends it.
    world.advance(0.125);
    ASSERT_TRUE(model->rest().coolDown()->isFinished);
    EXPECT_EQ(model->rest().coolDown()->elapsed, CoolDownPattern::totalSeconds);
    EXPECT_EQ(model->menuBarFace(), model->styled(face(FaceState::wakeUpHappy, HeatState::chill)));
    EXPECT_EQ(breaksTaken(), 1);
    ASSERT_EQ(spoken.size(), 1U);
    EXPECT_EQ(spoken[0].text, "There. Better.");
    EXPECT_EQ(spoken[0].face, face(FaceState::wakeUpHappy, HeatState::chill));
    EXPECT_EQ(spoken[0].duration, 4);
    EXPECT_EQ(world.soundsPlayed, 0);

    // Finished but not cleared yet: no second exercise.
    model->rest().startCoolDown();
    // The finished card stays for 4 seconds in all: still there at 3.75, gone at 4.0. The start
    // made in between began no second exercise and counted no second break.
    world.advance(3.75);
    EXPECT_TRUE(model->rest().coolDown());
    world.advance(0.25);
    EXPECT_EQ(model->rest().coolDown(), std::nullopt);
    EXPECT_EQ(world.pendingTasks(), 1U);
    EXPECT_EQ(breaksTaken(), 1);

    // With sounds on, a full exercise run after the card is cleared counts a second break and
    // plays one sound.
    settings->setSoundsEnabled(true);
    model->rest().startCoolDown();
    world.advance(CoolDownPattern::totalSeconds);
    EXPECT_EQ(breaksTaken(), 2);
    EXPECT_EQ(world.soundsPlayed, 1);
}

// Held by the person (its "Done" has the keyboard), the finished exercise stays past its moment and goes as
// the hold ends; a hold that ends before the moment changes nothing.
TEST_F(AppModelCoolDownTest, AHeldFinishedExerciseStaysUntilReleased) {
    struct Case {
        const char* name;
        // Seconds after the end at which the hold ends.
        double releasedAfter;
    };
    // Released 30 s after the end, past the 4 s moment, the card goes as the hold ends. Released 1
    // s after, within the moment, it waits 4 − 1 = 3 s more.
    for (const Case& c : {Case{"released long after its moment", 30}, Case{"released within it", 1}}) {
        SCOPED_TRACE(c.name);
        model->rest().startCoolDown();
        world.advance(CoolDownPattern::totalSeconds);
        ASSERT_TRUE(model->rest().coolDown() && model->rest().coolDown()->isFinished);
        model->rest().holdFinishedCoolDown(true);
        world.advance(c.releasedAfter);
        ASSERT_TRUE(model->rest().coolDown()) << "held";
        model->rest().holdFinishedCoolDown(false);
        // Gone as the hold ends once the moment is over, else at the end of the moment.
        const double moment = 4;
        if (c.releasedAfter < moment) {
            // For the 1 s release, 2.75 s more still shows it and the last 0.25 s ends it.
            world.advance(moment - c.releasedAfter - 0.25);
            EXPECT_TRUE(model->rest().coolDown());
            world.advance(0.25);
        }
        EXPECT_EQ(model->rest().coolDown(), std::nullopt);
        EXPECT_EQ(model->menuBarFace(), model->styled(face(FaceState::chill, HeatState::chill)));
    }
    // A hold of nothing finished holds nothing: a running exercise goes on and ends as it would.
    model->rest().startCoolDown();
    model->rest().holdFinishedCoolDown(false);
    EXPECT_TRUE(model->rest().coolDown());
    // The count is still the two breaks from the two loop rounds; the running exercise has added
    // none.
    EXPECT_EQ(breaksTaken(), 2);
}

// Answering a prompt by starting the exercise returns the phase to active with nothing spoken. The
// log still records the prompt as dismissed, stamped with the fake clock's time.
TEST_F(AppModelCoolDownTest, AnsweringAPromptWithACoolDownSpeaksNoDismissal) {
    model->rest().handleRestEvents(model->rest().coach().promptNow(), true);
    model->rest().startCoolDown();
    EXPECT_EQ(model->rest().restPhase(), RestPhase::active);
    EXPECT_THAT(spoken, IsEmpty());
    EXPECT_EQ(world.logLines.back(), "[09:00:01.0] REST: dismissed");
}

// Once a break is accepted and the phase is resting, a request to start the exercise is refused.
TEST_F(AppModelCoolDownTest, NoExerciseDuringABreak) {
    model->rest().handleRestEvents(model->rest().coach().acceptRest(), true);
    ASSERT_EQ(model->rest().restPhase(), RestPhase::resting);
    model->rest().startCoolDown();
    EXPECT_EQ(model->rest().coolDown(), std::nullopt);
}

// Thirty ticks of 95 seconds while the exercise runs leave the coach's active time where it was.
// They speak nothing and record no time at which the machine ran hot.
TEST_F(AppModelCoolDownTest, WhileItRunsTheCoachRestsAndHeadsUpsWait) {
    model->rest().startCoolDown();
    const double active = model->rest().coach().activeElapsed();
    for (int i = 0; i < 30; ++i) {
        tick(95);
    }
    EXPECT_EQ(model->rest().coach().activeElapsed(), active);
    EXPECT_THAT(spoken, IsEmpty());
    EXPECT_EQ(model->rest().heatBreak().hotSince(), std::nullopt);
}

// Turning rest off stops a running exercise at the next tick and sets the phase idle, and running
// out the exercise's time afterwards counts no break. Turned back on, a prompt is cancelled the
// same way.
TEST_F(AppModelCoolDownTest, SwitchingBreaksOffStopsTheExerciseAndCancelsThePrompt) {
    model->rest().startCoolDown();
    settings->setRestEnabled(false);
    tick(5);
    EXPECT_EQ(model->rest().coolDown(), std::nullopt);
    EXPECT_EQ(model->rest().restPhase(), RestPhase::idle);
    world.advance(CoolDownPattern::totalSeconds);
    EXPECT_EQ(breaksTaken(), 0);

    settings->setRestEnabled(true);
    tick(5);
    model->rest().handleRestEvents(model->rest().coach().promptNow(), true);
    settings->setRestEnabled(false);
    tick(5);
    EXPECT_EQ(model->rest().restPhase(), RestPhase::idle);
    EXPECT_THAT(phases, ElementsAre(RestPhase::active, RestPhase::idle, RestPhase::active,
                                    RestPhase::prompting, RestPhase::idle));
}

// Without a face, the card takes the popover's face, styled; without a duration, it is spoken with
// 7 seconds. The heads-up message is still there at 20.75 s and gone at 21.
TEST_F(AppModelCoolDownTest, AnAnnouncementWithoutFaceOrDurationUsesThePopoversFaceAndTheConfiguredTime) {
    model->announce("Hello.", std::nullopt, std::nullopt);
    ASSERT_EQ(spoken.size(), 1U);
    EXPECT_EQ(spoken[0].face, model->styled(model->popoverFaceWithoutStyle()));
    EXPECT_EQ(spoken[0].duration, 7);
    EXPECT_EQ(world.logLines.back(), "[09:00:01.0] HEADS-UP: Hello.");

    world.advance(20.75);
    EXPECT_EQ(model->headsUpMessage(), "Hello.");
    world.advance(0.25);
    EXPECT_EQ(model->headsUpMessage(), std::nullopt);

    // A later announcement restarts the card's time.
    model->announce("One.", std::nullopt, 2.0);
    world.advance(5);
    // "Two." arrives at 5 s with 2 s of its own. It is shown 1.5 s later and gone 6 s after it
    // came.
    model->announce("Two.", std::nullopt, 2.0);
    world.advance(1.5);
    EXPECT_EQ(model->headsUpMessage(), "Two.");
    world.advance(4.5);
    EXPECT_EQ(model->headsUpMessage(), std::nullopt);
}

} // namespace
} // namespace halvrick
