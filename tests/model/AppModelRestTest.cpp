/*
 * Checks the rest coaching path through the app model. The fixture starts a model with logging
 * configured, and work() simulates one tick per second while counting the seconds the ledger
 * should book as active. Cases then check the phase sequence, prompts, snoozes, breaks, dozing,
 * spoken lines, faces, notifications and the day's ledger entries. Events arrive either from
 * ticking or from coach events passed straight into handleRestEvents, whose second argument
 * decides whether a dismissal is spoken.
 */
#include "AppModelFakes.h"
#include "model/Copy.h"

#include <gmock/gmock.h>

namespace halvrick {
namespace {

using fakes::ModelTest;
using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using testing::Pair;

// Resting, breakTaken and idle fall outside this set, so no break time is expected in
// activeSeconds.
bool isWorking(RestPhase phase) {
    return phase == RestPhase::active || phase == RestPhase::prompting || phase == RestPhase::snoozed;
}

class AppModelRestTest : public ModelTest {
protected:
    AppModelRestTest() {
        world.environment["HALVRICK_LOG"] = "";
        make();
        model->start();
    }

    // One quiet tick a second; counts the seconds the ledger should book as active.
    void work(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            // A second counts only when the phase before the tick is working and some earlier tick
            // has happened, so the very first tick of a test is never counted.
            if (isWorking(model->rest().restPhase()) && ticked) {
                ++expectedActive;
            }
            tick(5);
            ticked = true;
        }
    }

    // Ticks until the phase is reached, at most `limit` seconds.
    int workUntil(RestPhase phase, int limit) {
        // Returns the 1-based number of seconds it took, or -1 if the phase is not reached within
        // `limit`.
        for (int i = 1; i <= limit; ++i) {
            work(1);
            if (model->rest().restPhase() == phase) {
                return i;
            }
        }
        return -1;
    }

    const DailyStats& today() const {
        // at() throws if nothing has been booked for today, which turns a missing entry into a
        // test failure.
        return model->stats().ledger().days.at(StatsLedger::dayKey(world.now, world.calendar));
    }

    double expectedActive = 0;
    bool ticked = false;
};

// Worked timeline: the prompt comes after 3601 one-second ticks. A snooze then gives 3 + 897 = 900
// seconds before the next prompt. An accepted break lasts 120 seconds without typing, and one more
// tick back at the keyboard returns to active.
TEST_F(AppModelRestTest, AnHourOfWorkWithAPromptASnoozeAndATakenBreak) {
    settings->setNotificationsEnabled(true);

    // An hour at the keyboard, then the prompt.
    EXPECT_EQ(workUntil(RestPhase::prompting, 3700), 3601);
    EXPECT_THAT(phases, ElementsAre(RestPhase::active, RestPhase::prompting));
    EXPECT_THAT(
        notifier.sent,
        ElementsAre(Pair("rest-prompt", "We've been at this for an hour. I'm tired. Can we both stand "
                                        "up for 2 minutes?")));
    EXPECT_EQ(today().promptsShown, 1);
    EXPECT_EQ(model->menuBarFace(), model->styled(face(FaceState::tired, HeatState::chill)));
    EXPECT_EQ(menuFaces.back(), model->menuBarFace());

    // Not now: fifteen more minutes.
    model->rest().handleRestEvents(model->rest().coach().snooze(), true);
    EXPECT_EQ(model->rest().restPhase(), RestPhase::snoozed);
    EXPECT_THAT(notifier.removed, ElementsAre("rest-prompt"));
    EXPECT_EQ(model->momentaryFace(), FaceState::snoozed);
    ASSERT_FALSE(spoken.empty());
    EXPECT_EQ(spoken.back().text, "Fine. 15 more minutes. I'm counting.");
    EXPECT_EQ(spoken.back().face, PeaFace::rest(RestFace::snoozed, HeatState::chill));
    EXPECT_EQ(spoken.back().duration, 3);
    work(3);
    EXPECT_EQ(model->momentaryFace(), std::nullopt);

    // 897 plus the 3 seconds already worked after the snooze makes the full fifteen minutes.
    EXPECT_EQ(workUntil(RestPhase::prompting, 1000), 897);
    EXPECT_EQ(today().promptsShown, 2);

    // The break: hands off the keyboard for two minutes.
    model->rest().handleRestEvents(model->rest().coach().acceptRest(), true);
    EXPECT_EQ(model->rest().restPhase(), RestPhase::resting);
    EXPECT_EQ(model->rest().restRemaining(), 120);
    EXPECT_EQ(model->menuBarFace(), model->styled(face(FaceState::napping, HeatState::chill)));
    world.typing = false;
    work(60);
    // Sixty typing-free ticks take 60 of the 120 seconds, and the other 60 must end in breakTaken.
    EXPECT_NEAR(*model->rest().restRemaining(), 60, 1e-6);
    EXPECT_EQ(workUntil(RestPhase::breakTaken, 100), 60);
    EXPECT_EQ(model->rest().restRemaining(), std::nullopt);
    EXPECT_EQ(today().breaksTaken, 1);
    // 3601 + 900 = 4501: the snooze does not break the stretch, and the tolerance allows for tick
    // rounding.
    EXPECT_NEAR(today().longestStretchSeconds, 3601 + 900, 2);

    // Back at the keyboard, rested.
    world.typing = true;
    work(1);
    EXPECT_EQ(model->rest().restPhase(), RestPhase::active);
    EXPECT_EQ(model->momentaryFace(), FaceState::wakeUpHappy);
    EXPECT_EQ(spoken.back().text, "Ahh. Much better. Thank you.");
    EXPECT_EQ(spoken.back().face, PeaFace::rest(RestFace::wakeUp, HeatState::chill));
    EXPECT_EQ(spoken.back().duration, 5);
    work(4);
    EXPECT_EQ(model->momentaryFace(), std::nullopt);

    EXPECT_THAT(phases,
                ElementsAre(RestPhase::active, RestPhase::prompting, RestPhase::snoozed, RestPhase::prompting,
                            RestPhase::resting, RestPhase::breakTaken, RestPhase::active));
    // Only working time counts as active: none of the break does.
    EXPECT_DOUBLE_EQ(today().activeSeconds, expectedActive);
    // The floor shows the counted working time spans both the hour and the snoozed fifteen
    // minutes.
    EXPECT_GT(expectedActive, 4490);
    EXPECT_THAT(world.logLines, Contains(EndsWith("] REST: promptShown")));
    EXPECT_THAT(world.logLines, Contains(EndsWith("] REST: breakCompleted")));
}

TEST_F(AppModelRestTest, LeavingEndsTheStretchAndComingBackWakesThePea) {
    // Presence lost after 600 seconds ends the stretch at once, booking about 600, and five
    // further ticks are enough to doze.
    work(600);
    ASSERT_EQ(model->rest().restPhase(), RestPhase::active);

    world.typing = false;
    world.presenceSignal(true);
    EXPECT_EQ(model->rest().restPhase(), RestPhase::idle);
    EXPECT_NEAR(today().longestStretchSeconds, 600, 1);
    work(5);
    EXPECT_TRUE(model->isDozing());
    EXPECT_EQ(model->menuBarFace(), model->styled(face(FaceState::dozing, HeatState::chill)));

    world.typing = true;
    world.presenceSignal(false);
    // The waking face appears on the presence change itself, before any tick. After one tick the
    // phase is active again, and after another the plain heat face returns.
    EXPECT_EQ(model->momentaryFace(), FaceState::wakingUp);
    work(1);
    EXPECT_FALSE(model->isDozing());
    EXPECT_EQ(model->rest().restPhase(), RestPhase::active);
    EXPECT_EQ(model->menuBarFace(), model->styled(face(FaceState::wakingUp, HeatState::chill)));
    work(1);
    EXPECT_EQ(model->momentaryFace(), std::nullopt);
    EXPECT_EQ(model->menuBarFace(), model->styled(PeaFace::heat(HeatState::chill)));
}

// Dozing starts after 301 but not 299 typing-free seconds, once the stretch has ended in idle.
TEST_F(AppModelRestTest, StayingAwayFromTheKeyboardDozesOnceTheStretchIsOver) {
    work(10);
    world.typing = false;
    work(299);
    EXPECT_FALSE(model->isDozing());
    work(2);
    EXPECT_EQ(model->rest().restPhase(), RestPhase::idle);
    EXPECT_TRUE(model->isDozing());
}

// Losing presence mid-cool-down clears it and goes idle without booking a break.
TEST_F(AppModelRestTest, LosingPresenceDuringACoolDownEndsItWithoutABreak) {
    work(10);
    model->rest().startCoolDown();
    ASSERT_TRUE(model->rest().coolDown());
    world.presenceSignal(true);
    EXPECT_EQ(model->rest().coolDown(), std::nullopt);
    EXPECT_EQ(today().breaksTaken, 0);
    EXPECT_EQ(model->rest().restPhase(), RestPhase::idle);
}

TEST_F(AppModelRestTest, ASnoozeIsAlwaysSpokenButADismissalOnlyWhenAsked) {
    // A snooze is spoken even when the call passes false. A dismissal is spoken only when it
    // passes true, here with the deadpan line.
    model->rest().handleRestEvents({RestEvent::snoozed()}, false);
    EXPECT_THAT(spokenTexts(), ElementsAre("Fine. 15 more minutes. I'm counting."));
    model->rest().handleRestEvents({RestEvent::dismissed()}, false);
    EXPECT_EQ(spoken.size(), 1U);
    settings->setPersonality(Personality::deadpan);
    model->rest().handleRestEvents({RestEvent::dismissed()}, true);
    EXPECT_EQ(spoken.back().text, "Okay. Later.");
    EXPECT_EQ(spoken.back().face, PeaFace::rest(RestFace::snoozed, HeatState::chill));
}

TEST_F(AppModelRestTest, EventsOfOneCallAreHandledInOrderAndTheLastLineStays) {
    world.picks = {2, 1};
    // Both events in one call are spoken in order. The heads-up keeps the last line, while the
    // momentary face is the side-eye.
    model->rest().handleRestEvents({RestEvent::sideEye(), RestEvent::restAbandoned()}, true);
    EXPECT_THAT(spokenTexts(),
                ElementsAre("Hands off. We're on a break.", "That was more of a typing break. Next time?"));
    EXPECT_EQ(spoken.back().duration, 5);
    EXPECT_EQ(model->headsUpMessage(), "That was more of a typing break. Next time?");
    EXPECT_EQ(model->momentaryFace(), FaceState::sideEye);
}

TEST_F(AppModelRestTest, TheRemainingRestIsRepublishedEvenWhenThePhaseStays) {
    int changes = 0;
    QObject::connect(&model->rest(), &RestModel::restRemainingChanged, [&] { ++changes; });
    int phaseChanges = 0;
    QObject::connect(&model->rest(), &RestModel::restPhaseChanged, [&] { ++phaseChanges; });
    // Calls with no events still republish the remaining rest each time, yet fire no phase change.
    model->rest().handleRestEvents({}, true);
    model->rest().handleRestEvents({}, true);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(phaseChanges, 0);
    EXPECT_THAT(phases, IsEmpty());
}

TEST_F(AppModelRestTest, OnlyLeavingThePromptTakesItsNotificationAway) {
    settings->setNotificationsEnabled(true);
    work(5);
    // Prompting posts the notification. Only moving out of the prompt, here by accepting the
    // break, removes it.
    model->rest().handleRestEvents(model->rest().coach().promptNow(), true);
    EXPECT_EQ(notifier.sent.size(), 1U);
    EXPECT_THAT(notifier.removed, IsEmpty());
    model->rest().handleRestEvents(model->rest().coach().acceptRest(), true);
    EXPECT_THAT(notifier.removed, ElementsAre("rest-prompt"));
}

// A prompt whose surface went away with no bubble to take it comes up again as a notification: only while
// it is still due, and only with the switch on.
TEST_F(AppModelRestTest, APromptIsPostedAgainOnlyWhileDue) {
    work(5);
    model->rest().handleRestEvents(model->rest().coach().promptNow(), true);
    // Reposting needs both the switch on and the prompt still unanswered, and it never books the
    // prompt a second time.
    model->rest().repostRestPrompt();
    EXPECT_THAT(notifier.sent, IsEmpty()) << "switch off";

    settings->setNotificationsEnabled(true);
    model->rest().repostRestPrompt();
    EXPECT_THAT(notifier.sent, ElementsAre(Pair("rest-prompt", testing::_)));
    model->rest().handleRestEvents(model->rest().coach().snooze(), true);
    model->rest().repostRestPrompt();
    EXPECT_EQ(notifier.sent.size(), 1u) << "answered";
    EXPECT_EQ(today().promptsShown, 1) << "booked once";
}

// Without an identifier no notification goes out or is removed, yet the prompt is still booked and
// the break starts. The model is built but not started.
TEST_F(AppModelRestTest, WithoutAnIdentityNoNotificationIsPostedOrRemoved) {
    world.identity = AppIdentity::withoutIdentifier();
    make();
    settings->setNotificationsEnabled(true);
    tick(5);
    model->rest().handleRestEvents(model->rest().coach().promptNow(), true);
    model->rest().handleRestEvents(model->rest().coach().acceptRest(), true);
    EXPECT_EQ(model->rest().restPhase(), RestPhase::resting);
    EXPECT_THAT(notifier.sent, IsEmpty());
    EXPECT_THAT(notifier.removed, IsEmpty());
    EXPECT_EQ(today().promptsShown, 1);
}

// The fixture leaves notifications off, so the prompt is only counted in the ledger.
TEST_F(AppModelRestTest, WithNotificationsOffThePromptIsOnlyBooked) {
    work(5);
    model->rest().handleRestEvents(model->rest().coach().promptNow(), true);
    EXPECT_THAT(notifier.sent, IsEmpty());
    EXPECT_EQ(today().promptsShown, 1);
}

} // namespace
} // namespace halvrick
