/*
 * Tests how BubbleRouter decides what the menu-bar bubble shows (a heads-up, the rest prompt or a
 * reminder), whether a heads-up goes to the notch peek instead, and when the popover or window
 * opens. Scene wires a real router to three fakes: inputs the router queries, surfaces it drives,
 * and a scheduler it uses for close timers. The surfaces call back into the router through a raw
 * pointer, so closing the popover or the bubble reports back the way real windows do. A test
 * changes the model by first setting an input field and then notifying the router, and time passes
 * only through scheduler.advance, so every close timer fires at a known moment.
 */
#include "menubar/BubbleRouter.h"

#include "FakeScheduler.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace halvrick {
namespace {

// The model's side, set by the test.
struct FakeInputs : BubbleRouter::Inputs {
    // Each query returns the matching field below, so assigning a field changes what the router
    // sees the next time it asks.
    bool isCoolDownRunning() const override { return coolDown; }
    bool hasActiveReminder() const override { return reminder; }
    RestPhase restPhase() const override { return phase; }
    bool increaseContrast() const override { return contrast; }
    bool reduceMotion() const override { return lessMotion; }
    bool notchPeekEnabled() const override { return peekEnabled; }

    bool coolDown = false;
    bool reminder = false;
    RestPhase phase = RestPhase::active;
    bool contrast = false;
    bool lessMotion = false;
    // On by default, so in most tests only surfaces.hasNotch decides whether a heads-up peeks.
    bool peekEnabled = true;
};

// Windows that behave like the status item's: opening the popover closes the bubble and the peek,
// closing it reports back, and so does a closing bubble.
struct FakeSurfaces : BubbleRouter::Surfaces {
    bool hasStatusItem() const override { return statusItem; }
    bool isPopoverShown() const override { return popover; }
    // The popover is marked shown before the router is asked to close the bubble, so anything
    // checked during that close already sees isPopoverShown() as true.
    void showPopover() override {
        popover = true;
        router->closeBubble();
        closePeek();
    }
    void closePopover() override {
        // popoverDidClose is reported only on an actual open-to-closed change, so closing a
        // popover that is already closed tells the router nothing.
        if (popover) {
            popover = false;
            router->popoverDidClose();
        }
    }
    bool popoverIsWindow() const override { return window; }
    // Unlike showPopover, this leaves the bubble and the peek alone and counts separately, so
    // tests can tell a quiet return of the window from an opened popover.
    void showWindowQuietly() override {
        popover = true;
        ++quietShows;
    }
    // presented counts every call, including one that re-presents the same content, so tests use
    // it to see whether the router presented anything at all.
    void presentBubble(BubbleContent content, const std::optional<HeadsUpCard>& headsUp) override {
        bubble = content;
        card = headsUp;
        ++presented;
    }
    bool isBubbleShown() const override { return bubble != BubbleContent::none; }
    // This resets the bubble and reports bubbleDidClose on every call, even when no bubble was
    // shown.
    void closeBubble() override {
        bubble = BubbleContent::none;
        router->bubbleDidClose();
    }
    // Returning false without a notch makes the router fall back to the bubble, as the peek test's
    // "allowed, no notch" case expects.
    bool showPeek(const HeadsUpCard& shown, double duration) override {
        if (!hasNotch) {
            return false;
        }
        peek = shown.message;
        peekDuration = duration;
        return true;
    }
    void closePeek() override { peek.reset(); }

    // Set by Scene's constructor, or by hand as in the last test, before any call that reports
    // back to the router.
    BubbleRouter* router = nullptr;
    bool statusItem = true;
    bool popover = false;
    // No tray: the popover is the program's window.
    bool window = false;
    int quietShows = 0;
    // What the bubble on screen holds; none when it is closed.
    BubbleContent bubble = BubbleContent::none;
    std::optional<HeadsUpCard> card;
    int presented = 0;
    bool hasNotch = false;
    std::optional<QString> peek;
    double peekDuration = 0;
};

// A router over fakes, with the model's moves as the test makes them.
struct Scene {
    Scene() { surfaces.router = &router; }
    // Copying is disabled because surfaces.router points at this Scene's own router; a copy would
    // report to the original.
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    void headsUp(const std::string& message = "Compiler is cooking.", double duration = 7) {
        router.showHeadsUp(message, PeaFace::heat(HeatState::sweating), duration);
    }
    // The input is set before the notification, so a router that reads restPhase() while handling
    // it already sees the new phase.
    void phase(RestPhase next) {
        inputs.phase = next;
        router.restPhaseChanged(next);
    }
    void reminderDue() {
        inputs.reminder = true;
        router.reminderChanged();
    }
    void reminderCleared() {
        inputs.reminder = false;
        router.reminderChanged();
    }
    // The bubble on screen and the router agree on what it holds.
    void expectBubble(BubbleContent content) {
        EXPECT_EQ(surfaces.bubble, content) << toString(surfaces.bubble);
        EXPECT_EQ(router.bubbleContent(), content) << toString(router.bubbleContent());
    }

    FakeInputs inputs;
    FakeSurfaces surfaces;
    FakeScheduler scheduler;
    // The router is declared after the three objects it holds. It is therefore built after them
    // and destroyed before them.
    BubbleRouter router{surfaces, inputs, scheduler};
};

// TEST_F bodies use the Scene members directly. Table-driven tests build a fresh Scene per case,
// so the cases share no state.
class BubbleRouterTest : public testing::Test, public Scene {};

TEST_F(BubbleRouterTest, HeadsUpShowsInColourForItsDurationThenCloses) {
    // With both accessibility inputs on, the card is expected to carry PeaStyle{false, true} and
    // not to animate.
    inputs.contrast = true;
    inputs.lessMotion = true;
    headsUp("Compiler is cooking.", 7);
    expectBubble(BubbleContent::headsUp);
    ASSERT_TRUE(surfaces.card);
    EXPECT_EQ(surfaces.card->message, QStringLiteral("Compiler is cooking."));
    EXPECT_EQ(surfaces.card->face, PeaFace::heat(HeatState::sweating));
    EXPECT_EQ(surfaces.card->style, (PeaStyle{false, true}));
    EXPECT_FALSE(surfaces.card->animate);
    // 6.9 s in, the heads-up is still up. The further 0.1 s reaches the full 7 s and closes it,
    // and the timer is then expected to be gone.
    scheduler.advance(6.9);
    expectBubble(BubbleContent::headsUp);
    scheduler.advance(0.1);
    expectBubble(BubbleContent::none);
    EXPECT_FALSE(router.hasCloseTask());
}

TEST_F(BubbleRouterTest, HeadsUpIsDroppedWhenSomethingOutranksIt) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> before;
        BubbleContent bubbleAfter;
    };
    const std::vector<Case> cases{
        {"reminder in the bubble", [](Scene& t) { t.reminderDue(); }, BubbleContent::reminder},
        {"rest prompt in the bubble", [](Scene& t) { t.phase(RestPhase::prompting); },
         BubbleContent::restPrompt},
        {"popover open", [](Scene& t) { t.surfaces.showPopover(); }, BubbleContent::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene t;
        c.before(t);
        // The count is taken after the setup step, so only a presentation by the heads-up itself
        // would change it.
        const int presented = t.surfaces.presented;
        // A notch is present, so a dropped heads-up cannot escape to the peek either.
        t.surfaces.hasNotch = true;
        t.headsUp();
        EXPECT_EQ(t.surfaces.presented, presented);
        EXPECT_FALSE(t.surfaces.peek) << "nor does it peek";
        t.expectBubble(c.bubbleAfter);
        // Dropped, not queued: it does not come back when the way is clear.
        t.reminderCleared();
        t.phase(RestPhase::active);
        t.surfaces.closePopover();
        t.expectBubble(BubbleContent::none);
        // No close timer is left behind by the dropped heads-up.
        EXPECT_EQ(t.scheduler.pending(), 0U);
    }
}

TEST_F(BubbleRouterTest, SecondHeadsUpReplacesTheFirstWithATimerOfItsOwn) {
    headsUp("first", 7);
    scheduler.advance(5);
    headsUp("second", 4);
    ASSERT_TRUE(surfaces.card);
    EXPECT_EQ(surfaces.card->message, "second");
    // Only the second heads-up's 4 s delay is pending, so the first one's timer was cancelled
    // rather than left to run.
    EXPECT_EQ(scheduler.pendingDelays(), std::vector<double>{4});
    // The first one's end passes without effect.
    scheduler.advance(3);
    expectBubble(BubbleContent::headsUp);
    // The second heads-up started at 5 s with 4 s to run, so it closes at 9 s: 5 + 3 + 1.
    scheduler.advance(1);
    expectBubble(BubbleContent::none);
}

TEST_F(BubbleRouterTest, AStaleTimerNeverClosesNewerContent) {
    headsUp("heads-up", 7);
    scheduler.advance(2);
    reminderDue();
    expectBubble(BubbleContent::reminder);
    // The reminder cancels the heads-up's close task. Advancing 60 s, well past the heads-up's 7
    // s, then leaves the reminder on screen.
    EXPECT_FALSE(router.hasCloseTask());
    scheduler.advance(60);
    expectBubble(BubbleContent::reminder);
}

TEST_F(BubbleRouterTest, HeadsUpPeeksOnlyWhenAllowedAndThereIsANotch) {
    struct Case {
        const char* name;
        bool enabled;
        bool notch;
        bool peeks;
    };
    const Case cases[] = {
        {"allowed, with a notch", true, true, true},
        {"allowed, no notch: the bubble", true, false, false},
        {"not allowed", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene t;
        t.inputs.peekEnabled = c.enabled;
        t.surfaces.hasNotch = c.notch;
        t.headsUp("hot", 5);
        EXPECT_EQ(t.surfaces.peek.has_value(), c.peeks);
        // A heads-up that peeks never enters the bubble. Its duration is passed to the peek and no
        // router timer is scheduled.
        t.expectBubble(c.peeks ? BubbleContent::none : BubbleContent::headsUp);
        if (c.peeks) {
            EXPECT_EQ(t.surfaces.peekDuration, 5);
            EXPECT_EQ(t.scheduler.pending(), 0U) << "the peek closes itself";
        }
    }
}

TEST_F(BubbleRouterTest, RestPromptAndRemindersCloseThePeek) {
    surfaces.hasNotch = true;
    headsUp();
    ASSERT_TRUE(surfaces.peek);
    // The rest prompt takes over: it closes the peek and goes to the bubble.
    phase(RestPhase::prompting);
    EXPECT_FALSE(surfaces.peek);
    expectBubble(BubbleContent::restPrompt);

    phase(RestPhase::active);
    headsUp();
    ASSERT_TRUE(surfaces.peek);
    reminderDue();
    EXPECT_FALSE(surfaces.peek);
    expectBubble(BubbleContent::reminder);
}

TEST_F(BubbleRouterTest, PromptingWithThePopoverOpenLeavesItToThePopover) {
    surfaces.showPopover();
    // While the popover is open, the prompt is not presented in a bubble at all.
    phase(RestPhase::prompting);
    EXPECT_EQ(surfaces.presented, 0);
    expectBubble(BubbleContent::none);
}

TEST_F(BubbleRouterTest, RestPromptReplacesAHeadsUpAndCancelsItsTimer) {
    headsUp();
    phase(RestPhase::prompting);
    expectBubble(BubbleContent::restPrompt);
    scheduler.advance(60);
    expectBubble(BubbleContent::restPrompt);
}

TEST_F(BubbleRouterTest, LeavingThePromptClosesItAndShowsTheWaitingReminder) {
    for (const RestPhase next :
         {RestPhase::idle, RestPhase::active, RestPhase::snoozed, RestPhase::breakTaken}) {
        SCOPED_TRACE(static_cast<int>(next));
        Scene t;
        t.phase(RestPhase::prompting);
        t.reminderDue();
        t.expectBubble(BubbleContent::restPrompt);
        t.phase(next);
        t.expectBubble(BubbleContent::reminder);
        EXPECT_FALSE(t.surfaces.popover);
    }
}

TEST_F(BubbleRouterTest, CoolDownStartedFromThePromptOpensThePopover) {
    phase(RestPhase::prompting);
    reminderDue();
    // coolDown is true before the phase changes, so the router sees a running exercise when
    // breakTaken arrives. It opens the popover instead of a reminder bubble.
    inputs.coolDown = true;
    phase(RestPhase::breakTaken);
    EXPECT_TRUE(surfaces.popover);
    expectBubble(BubbleContent::none);
}

TEST_F(BubbleRouterTest, RestingClearsTheScreenAndHoldsRemindersBack) {
    headsUp();
    // Set directly rather than through showPopover, so the heads-up bubble stays up and the test
    // can check that resting clears both.
    surfaces.popover = true;
    phase(RestPhase::resting);
    expectBubble(BubbleContent::none);
    EXPECT_FALSE(surfaces.popover);

    reminderDue();
    expectBubble(BubbleContent::none);
    // Opening and closing the popover during the rest does not release the held reminder; only
    // leaving the rest does.
    surfaces.showPopover();
    surfaces.closePopover();
    expectBubble(BubbleContent::none);

    phase(RestPhase::breakTaken);
    expectBubble(BubbleContent::reminder);
}

TEST_F(BubbleRouterTest, ReminderWaitingDuringARestShowsWhenThePopoverCloses) {
    phase(RestPhase::resting);
    reminderDue();
    // The break ends while the popover is open.
    surfaces.showPopover();
    phase(RestPhase::breakTaken);
    // The break has ended, but the reminder still waits for the popover to close.
    expectBubble(BubbleContent::none);
    surfaces.closePopover();
    expectBubble(BubbleContent::reminder);
}

// The popover's rest card goes with the popover; the prompt, still due, goes to the bubble ahead of a
// waiting reminder, and comes back should anything else close the bubble while it is due.
TEST_F(BubbleRouterTest, APromptStillDueWhenThePopoverClosesGoesToTheBubble) {
    surfaces.showPopover();
    phase(RestPhase::prompting);
    reminderDue();
    expectBubble(BubbleContent::none);
    surfaces.closePopover();
    expectBubble(BubbleContent::restPrompt);
    // The prompt is still due, so closing its bubble brings it straight back.
    surfaces.closeBubble();
    expectBubble(BubbleContent::restPrompt);
    phase(RestPhase::snoozed);
    expectBubble(BubbleContent::reminder);

    // Answered on the popover's card: nothing is left to show.
    reminderCleared();
    surfaces.showPopover();
    // The prompt is answered on the popover's card. Moving on to resting closes the popover and,
    // with the reminder cleared, leaves nothing to show.
    phase(RestPhase::prompting);
    phase(RestPhase::resting);
    EXPECT_FALSE(surfaces.popover);
    expectBubble(BubbleContent::none);

    // Quitting closes the popover for good.
    phase(RestPhase::prompting);
    surfaces.showPopover();
    // After stop(), closing the popover does not put the still-due prompt into the bubble.
    router.stop();
    surfaces.closePopover();
    expectBubble(BubbleContent::none);
}

TEST_F(BubbleRouterTest, ClearingTheReminderClosesOnlyAReminderBubble) {
    reminderDue();
    reminderCleared();
    expectBubble(BubbleContent::none);

    phase(RestPhase::prompting);
    reminderDue();
    reminderCleared();
    // Clearing the reminder leaves a rest prompt or a heads-up in place. Only a reminder bubble is
    // closed.
    expectBubble(BubbleContent::restPrompt);

    phase(RestPhase::active);
    headsUp();
    reminderCleared();
    expectBubble(BubbleContent::headsUp);
}

TEST_F(BubbleRouterTest, ReminderOnShowStaysWhenItIsReplacedByTheNextOne) {
    reminderDue();
    const int presented = surfaces.presented;
    // The model completes one reminder and brings up the next: cleared, then set again.
    reminderCleared();
    reminderDue();
    expectBubble(BubbleContent::reminder);
    // Clearing and setting the reminder again presents exactly once more, and the reminder is on
    // screen at the end.
    EXPECT_EQ(surfaces.presented, presented + 1);
}

TEST_F(BubbleRouterTest, WithoutAStatusItemNothingEntersTheBubble) {
    surfaces.statusItem = false;
    headsUp();
    phase(RestPhase::prompting);
    reminderDue();
    EXPECT_EQ(surfaces.presented, 0);
    expectBubble(BubbleContent::none);
    // Without a status item, nothing is presented and no close timer is scheduled.
    EXPECT_EQ(scheduler.pending(), 0U);
}

// Without a tray the window is the program's home: a break leaves it, a prompt or a reminder coming due
// brings it back without taking the keyboard, and a heads-up or what was waiting when it closed does not.
TEST_F(BubbleRouterTest, WithoutATrayTheWindowStaysAndComesBackForWhatComesDue) {
    surfaces.statusItem = false;
    surfaces.window = true;
    // Set directly, so the window counts as open before the break starts.
    surfaces.popover = true;
    phase(RestPhase::resting);
    EXPECT_TRUE(surfaces.popover) << "a break leaves the window";
    phase(RestPhase::breakTaken);
    EXPECT_TRUE(surfaces.popover);
    EXPECT_EQ(surfaces.quietShows, 0);

    struct Case {
        const char* name;
        std::function<void(Scene&)> due;
        int quietShows;
    };
    const std::vector<Case> cases{
        {"rest prompt", [](Scene& t) { t.phase(RestPhase::prompting); }, 1},
        {"reminder", [](Scene& t) { t.reminderDue(); }, 1},
        {"heads-up: waits in the window's card", [](Scene& t) { t.headsUp(); }, 0},
        {"reminder during a break", [](Scene& t) {
             t.phase(RestPhase::resting);
             t.reminderDue();
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene t;
        t.surfaces.statusItem = false;
        t.surfaces.window = true;
        c.due(t);
        EXPECT_EQ(t.surfaces.quietShows, c.quietShows);
        // The window is open exactly when the router showed it quietly. A heads-up, or a reminder
        // held back by a break, leaves it closed.
        EXPECT_EQ(t.surfaces.popover, c.quietShows > 0);
        EXPECT_EQ(t.surfaces.presented, 0) << "nothing goes to a bubble";
        // Closed by the person with the message still due, the window stays closed.
        t.surfaces.closePopover();
        // Leaving the break with the message still due does not reopen the window or add another
        // quiet show.
        t.phase(RestPhase::breakTaken);
        EXPECT_FALSE(t.surfaces.popover);
        EXPECT_EQ(t.surfaces.quietShows, c.quietShows);
    }
}

TEST_F(BubbleRouterTest, TappingAHeadsUpTogglesThePopover) {
    headsUp();
    ASSERT_TRUE(surfaces.card && surfaces.card->onTap);
    // The tap is copied out, so it stays callable whatever later calls do to the card.
    const std::function<void()> tap = surfaces.card->onTap;
    tap();
    EXPECT_TRUE(surfaces.popover);
    // Opening the popover closed the bubble.
    expectBubble(BubbleContent::none);
    tap();
    EXPECT_FALSE(surfaces.popover);
}

TEST_F(BubbleRouterTest, ATapOrATimerAfterTheRouterIsGoneDoesNothing) {
    FakeScheduler ownScheduler;
    FakeSurfaces ownSurfaces;
    std::function<void()> tap;
    {
        // The scheduler and surfaces outlive this router. After the scope ends, the stored tap and
        // the pending 7 s timer can still be run against them.
        BubbleRouter gone(ownSurfaces, inputs, ownScheduler);
        ownSurfaces.router = &gone;
        gone.showHeadsUp("bye", PeaFace::heat(HeatState::warm), 7);
        tap = ownSurfaces.card->onTap;
    }
    tap();
    ownScheduler.advance(10);
    EXPECT_FALSE(ownSurfaces.popover);
    // The timer fired at 10 s, yet the fake's bubble still holds the heads-up, so the destroyed
    // router closed nothing.
    EXPECT_EQ(ownSurfaces.bubble, BubbleContent::headsUp);
}

} // namespace
} // namespace halvrick
