/*
 * Tests NapView, the card shown during a break. It has a ring dial that fills as the rest runs
 * down, a countdown label and an end button. The static progress and countdownText functions are
 * checked with tables of cases. The fixture drives a real break through the model and checks that
 * the view follows it in place. The remaining tests cover the pea's dozing animation, ending a
 * break, and how the card looks inside a CardHost.
 */
#include "menubar/NapView.h"

#include "CardTestSupport.h"
#include "core/FaceState.h"
#include "ui/RingDial.h"

#include <cmath>
#include <limits>

namespace halvrick::cardtest {
namespace {

class NapViewTest : public CardTest {
protected:
    // Calling promptNow and then acceptRest moves the model into the resting phase before the view
    // is built, so the card starts on a running break.
    void SetUp() override {
        CardTest::SetUp();
        tick();
        model->rest().handleRestEvents(model->rest().coach().promptNow(), true);
        model->rest().handleRestEvents(model->rest().coach().acceptRest(), true);
        ASSERT_EQ(model->rest().restPhase(), RestPhase::resting);
        auto recording = std::make_shared<RecordingAnnouncer>();
        // The view takes shared ownership of the recorder. The fixture keeps only a raw pointer,
        // which stays valid as long as the view does.
        announcer = recording.get();
        view = std::make_unique<NapView>(*model, nullptr, recording);
        showOffscreen(*view);
    }

    // Hands off the keyboard for `seconds`.
    void rest(int seconds) {
        // Ticks with typing off count as rest, so each tick takes one second off the break.
        world.typing = false;
        for (int i = 0; i < seconds; ++i) {
            tick();
        }
        // Processes events so the view can pick up the model's updates before the checks.
        QCoreApplication::processEvents();
    }

    RecordingAnnouncer* announcer = nullptr;
    std::unique_ptr<NapView> view;
};

TEST_F(NapViewTest, TheDialFillsAsTheRestRunsDownAndNeverRunsBackwards) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::optional<double> remaining;
        double required;
        double progress;
    };
    // Every case fits progress = 1 - remaining/required, clamped to the range 0 to 1. For example,
    // 30 of 60 gives 0.5, 200 of 120 gives a negative value clamped to 0, and -5 of 120 goes past
    // 1 and is clamped to 1. A missing remaining value, NaN, or a required time of zero gives 0.
    for (const Case c : {Case{"no remaining time", std::nullopt, 120, 0}, Case{"just started", 120, 120, 0},
                         Case{"half way", 30, 60, 0.5}, Case{"nothing left", 0, 120, 1},
                         Case{"more left than needed", 200, 120, 0}, Case{"overdone", -5, 120, 1},
                         Case{"not a number", nan, 120, 0}, Case{"nothing required", 0, 0, 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NapView::progress(c.remaining, c.required), c.progress);
    }
}

TEST_F(NapViewTest, TheCountdownRoundsUpAndEndsInAlmostThere) {
    struct Case {
        std::optional<double> remaining;
        const char* text;
    };
    // The seconds are rounded up: 61.2 becomes 62 s, shown as 1:02, and 0.1 becomes 0:01. Zero or
    // no value switches the text to "Almost there…".
    for (const Case c : {Case{120, "2:00 to go. Step away from the keyboard."},
                         Case{61.2, "1:02 to go. Step away from the keyboard."},
                         Case{0.1, "0:01 to go. Step away from the keyboard."}, Case{0, "Almost there…"},
                         Case{std::nullopt, "Almost there…"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NapView::countdownText(c.remaining), QString::fromUtf8(c.text));
    }
}

TEST_F(NapViewTest, FollowsTheBreakInPlace) {
    EXPECT_EQ(view->dial().progress(), 0);
    // The break set up in SetUp requires 120 s, so the label starts at 2:00.
    EXPECT_EQ(view->countdownLabel().text(), QStringLiteral("2:00 to go. Step away from the keyboard."));
    EXPECT_EQ(view->dial().pea().face(), model->styled(face(FaceState::napping, HeatState::chill)));
    const RingDial* dial = &view->dial();

    // After 45 s of rest the dial reads 45/120 = 0.375, and the label shows the 75 s left as 1:15.
    rest(45);
    EXPECT_NEAR(view->dial().progress(), 45.0 / 120, 1e-9);
    EXPECT_EQ(view->countdownLabel().text(), QStringLiteral("1:15 to go. Step away from the keyboard."));
    // The same RingDial object is still there, which shows the card updates in place instead of
    // being rebuilt.
    EXPECT_EQ(&view->dial(), dial);
}

TEST_F(NapViewTest, ThePeaDozesOnlyInTheOpenPopoverWithoutReduceMotion) {
    EXPECT_FALSE(view->dial().pea().isAnimating()) << "popover closed";
    model->popoverWillOpen(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->dial().pea().isAnimating());
    // Turning on reduce motion stops the dozing, even while the popover stays open.
    model->updateDisplayOptions(true, true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->dial().pea().isAnimating());
    EXPECT_EQ(view->dial().pea().style(), (PeaStyle{false, true}));
}

TEST_F(NapViewTest, EndBreakCancelsQuietlyAndAnnouncesOnlyABreakItEnded) {
    // The end button cancels the break and returns it to idle. It puts up no heads-up line and
    // says "Break ended." exactly once.
    view->endButton().click();
    EXPECT_EQ(model->rest().restPhase(), RestPhase::idle);
    EXPECT_EQ(model->headsUpMessage(), std::nullopt) << "no dismissal line";
    ASSERT_EQ(announcer->said, std::vector<QString>{QStringLiteral("Break ended.")});

    // The card is still up for a moment after the break ended: nothing left to end.
    view->endButton().click();
    EXPECT_EQ(model->rest().restPhase(), RestPhase::idle);
    EXPECT_EQ(announcer->said.size(), 1U);
}

TEST_F(NapViewTest, InThePopover) {
    // After 61 s the dial is expected to show 61/120.
    rest(61);
    auto* card = new NapView(*model);
    CardHost header(card, 16, 340);
    // Saves an image of the card in its header host, for looking at by eye.
    header.save(QStringLiteral("card-nap.png"));
    expectFits(card->countdownLabel());
    EXPECT_NEAR(card->dial().shownProgress(), 61.0 / 120, 1e-9);
    EXPECT_EQ(card->dial().size(), QSize(RingDial::side, RingDial::side));
    EXPECT_EQ(card->endButton().toolTip(), QStringLiteral("End break"));
}

} // namespace
} // namespace halvrick::cardtest
