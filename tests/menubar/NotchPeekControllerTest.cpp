/*
 * Tests NotchPeekController, which shows a short message panel hanging from the notch of the
 * screen that holds the tray. It works out where the notch is from the NotchScreen that a
 * NotchScreenInfo returns. Its timing runs on a FakeScheduler: a zero-delay task slides the peek
 * in, a task after `duration` closes it, and a later order-out task takes the panel off the
 * screen. The tests check placement and window flags, the refusal when no usable notch exists, how
 * a second peek replaces the first, the no-motion path, repeated closes, and that a click anywhere
 * taps and a screen reader hears the peek.
 */
#include "menubar/NotchPeekController.h"

#include "AccessibleTree.h"
#include "FakeScheduler.h"
#include "QtTestApp.h"
#include "pea/NotchPeekView.h"
#include "ui/Announcer.h"

#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace halvrick {
namespace {

// A 1512-point-wide screen at (100, 50) whose notch sits between the two top areas.
NotchScreen notchedScreen(double safeTop = 32, double gap = 200) {
    NotchScreen screen;
    screen.frame = QRect(100, 50, 1512, 982);
    // With the default gap of 200, each side area is (1512 - 200) / 2 = 656 wide. The right area
    // starts at 856, so the gap is centred at 756, half the screen width.
    const double side = (1512 - gap) / 2;
    screen.auxiliaryTopLeftArea = NotchGeometry::Rect{0, 0, side, safeTop};
    screen.auxiliaryTopRightArea = NotchGeometry::Rect{side + gap, 0, side, safeTop};
    screen.safeAreaTop = safeTop;
    return screen;
}

// Holds a reference to the fixture's optional screen, so a test can swap or clear the screen after
// the controller is built and the next trayScreen call sees the change.
class FakeNotchScreens : public NotchScreenInfo {
public:
    explicit FakeNotchScreens(std::optional<NotchScreen>& screen) : screen_(screen) {}
    std::optional<NotchScreen> trayScreen() const override { return screen_; }

private:
    std::optional<NotchScreen>& screen_;
};

class NotchPeekControllerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(qtTestAppReady()); }

    // Every peek shown through this helper counts its taps in `taps`.
    bool show(const QString& message, double duration, bool animate = true) {
        return peek->show(message, PeaFace::heat(HeatState::meltdown), PeaStyle{}, animate, duration,
                          [this] { ++taps; });
    }
    bool panelOnScreen() const { return peek->panel() && peek->panel()->isVisible(); }

    // Declared before `peek`, so the optional exists before the controller's FakeNotchScreens
    // takes a reference to it.
    std::optional<NotchScreen> screen = notchedScreen();
    FakeScheduler scheduler;
    std::unique_ptr<NotchPeekController> peek =
        std::make_unique<NotchPeekController>(std::make_unique<FakeNotchScreens>(screen), scheduler);
    int taps = 0;
};

TEST_F(NotchPeekControllerTest, PeekHangsFromTheTopCentreOfTheTrayScreen) {
    ASSERT_TRUE(show(QStringLiteral("Hot in here."), 7));
    ASSERT_TRUE(panelOnScreen());
    const QWidget& panel = *peek->panel();
    // The panel is 340 by 140.
    EXPECT_EQ(panel.size(), QSize(340, 140));
    // Its top is the top of the screen frame, at y = 50.
    EXPECT_EQ(panel.y(), 50);
    // Its centre, x + 170, lines up with the screen's centre: the frame's x of 100 plus half of
    // 1512.
    EXPECT_EQ(panel.x() + 170, 100 + 756);
    // The flags keep the peek above other windows without taking focus from the program in use.
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));

    // Drawn hidden first, then it comes in on the next turn.
    ASSERT_NE(peek->state(), nullptr);
    EXPECT_FALSE(peek->state()->visible());
    // The zero-delay task is what sets the state to visible. Until it runs, the peek has been laid
    // out hidden.
    scheduler.advance(0);
    EXPECT_TRUE(peek->state()->visible());
    EXPECT_EQ(peek->state()->message(), QStringLiteral("Hot in here."));
}

TEST_F(NotchPeekControllerTest, ScreenWithoutAUsableNotchLeavesEverythingAsItWas) {
    const auto without = [](auto change) {
        NotchScreen s = notchedScreen();
        change(s);
        return std::optional(s);
    };
    struct Case {
        const char* name;
        std::optional<NotchScreen> screen;
    };
    // Each case removes one thing the notch needs. The gap cases use 39.9 as too narrow and 400.1
    // as too wide, while the default gap of 200 is accepted.
    const Case cases[] = {
        {"no screen", std::nullopt},
        {"no top-left area", without([](NotchScreen& s) { s.auxiliaryTopLeftArea.reset(); })},
        {"no top-right area", without([](NotchScreen& s) { s.auxiliaryTopRightArea.reset(); })},
        {"no top inset", notchedScreen(0)},
        {"gap too narrow", notchedScreen(32, 39.9)},
        {"gap too wide", notchedScreen(32, 400.1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen = c.screen;
        // A fresh controller for each case keeps one case's state out of the next.
        NotchPeekController fresh(std::make_unique<FakeNotchScreens>(screen), scheduler);
        EXPECT_FALSE(fresh.show(QStringLiteral("x"), PeaFace{}, PeaStyle{}, true, 7, nullptr));
        EXPECT_EQ(fresh.panel(), nullptr);
        EXPECT_EQ(fresh.state(), nullptr);
        // A refused show must not schedule any task.
        EXPECT_EQ(scheduler.pending(), 0U);
    }

    // With a peek on show, it stays as it was, its close still due.
    screen = notchedScreen();
    ASSERT_TRUE(show(QStringLiteral("first"), 7));
    const NotchPeekState* shown = peek->state();
    // Once the screen is gone, the second show is refused, but the first peek and its close at 7 s
    // are untouched.
    screen.reset();
    EXPECT_FALSE(show(QStringLiteral("second"), 7));
    EXPECT_EQ(peek->state(), shown);
    EXPECT_EQ(peek->state()->message(), QStringLiteral("first"));
    scheduler.advance(7);
    EXPECT_EQ(peek->state(), nullptr);
}

TEST_F(NotchPeekControllerTest, ThisDesktopHasNoNotch) {
    // This uses the real screen source, which finds no notch on this test desktop.
    NotchPeekController system(std::make_unique<SystemNotchScreenInfo>(), scheduler);
    EXPECT_FALSE(system.show(QStringLiteral("x"), PeaFace{}, PeaStyle{}, true, 7, nullptr));
    EXPECT_EQ(system.panel(), nullptr);
}

TEST_F(NotchPeekControllerTest, SecondPeekReplacesTheFirstAndStaysItsOwnDuration) {
    ASSERT_TRUE(show(QStringLiteral("first"), 7));
    // The second peek arrives at t = 5. It cancels the first peek's close, which was due at 7, and
    // schedules its own for t = 12.
    scheduler.advance(5);
    ASSERT_TRUE(show(QStringLiteral("second"), 7));
    EXPECT_EQ(peek->state()->message(), QStringLiteral("second"));
    EXPECT_EQ(&peek->view()->state(), peek->state());
    // At 11.9 the peek is still up. At 12 its state is cleared, but the panel stays on the screen
    // until orderOutDelay has passed, and then the view is released.
    scheduler.advance(6.9);
    EXPECT_NE(peek->state(), nullptr) << "the first one's close was cancelled";
    scheduler.advance(0.1);
    EXPECT_EQ(peek->state(), nullptr);
    EXPECT_TRUE(panelOnScreen()) << "it slides out first";
    scheduler.advance(NotchPeekController::orderOutDelay);
    EXPECT_FALSE(panelOnScreen());
    EXPECT_EQ(peek->view(), nullptr);
}

TEST_F(NotchPeekControllerTest, PeekDuringTheSlideOutKeepsThePanel) {
    ASSERT_TRUE(show(QStringLiteral("first"), 2));
    // The first peek closes at t = 2, and its order-out task is now pending.
    scheduler.advance(2.1);
    ASSERT_EQ(peek->state(), nullptr);
    ASSERT_TRUE(show(QStringLiteral("second"), 7));
    // Counting from the first close, 0.4 s have passed, more than the 0.3 s that hides the panel
    // in the no-motion test. The panel is still on the screen, so the earlier order-out does not
    // take it away.
    scheduler.advance(0.3);
    EXPECT_TRUE(panelOnScreen());
    ASSERT_NE(peek->view(), nullptr);
    EXPECT_EQ(peek->view()->state().message(), QStringLiteral("second"));
    EXPECT_TRUE(peek->state()->visible());
}

TEST_F(NotchPeekControllerTest, WithoutMotionItJumpsInAndOutAndStillLeavesOnTime) {
    // animate = false. The reveal jumps straight to 1 on the first turn and to 0 on close, but the
    // panel still leaves only through the scheduled order-out.
    ASSERT_TRUE(show(QStringLiteral("still"), 7, false));
    scheduler.advance(0);
    EXPECT_EQ(peek->view()->reveal(), 1);
    peek->close();
    EXPECT_EQ(peek->view()->reveal(), 0);
    EXPECT_TRUE(panelOnScreen());
    scheduler.advance(0.3);
    EXPECT_FALSE(panelOnScreen());
}

TEST_F(NotchPeekControllerTest, ClosingTwiceOrWithNothingShownIsHarmless) {
    // Closing with nothing shown must leave nothing scheduled.
    peek->close();
    EXPECT_EQ(scheduler.pending(), 0U);

    ASSERT_TRUE(show(QStringLiteral("x"), 7));
    scheduler.advance(0);
    peek->close();
    peek->close();
    // The first close replaces the pending close with a slide-out. The second close adds nothing.
    EXPECT_EQ(scheduler.pending(), 1U) << "one slide-out, no close left";
    scheduler.advance(10);
    EXPECT_FALSE(panelOnScreen());

    // Tasks that wake after the controller is gone do nothing.
    ASSERT_TRUE(show(QStringLiteral("y"), 7));
    // The controller is destroyed while its tasks are still pending. Advancing the scheduler
    // afterwards must run them without touching the freed controller.
    peek.reset();
    scheduler.advance(10);
}

TEST_F(NotchPeekControllerTest, AClickAnywhereOnThePeekTaps) {
    ASSERT_TRUE(show(QStringLiteral("tap me"), 7));
    QWidget* view = const_cast<NotchPeekView*>(peek->view());
    // One point near the top-left corner and one near the bottom of the 340 by 140 panel. A
    // release at either one counts as a tap.
    for (const QPointF at : {QPointF(5, 5), QPointF(170, 130)}) {
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &release);
    }
    EXPECT_EQ(taps, 2);
}

// A screen reader hears each peek: a window named by its words, which its notification says, another
// program's text neutralised.
TEST_F(NotchPeekControllerTest, EachPeekIsSpoken) {
    accessibletree::activate();
    // The second message contains a right-to-left override and a line break. In the spoken text
    // the override is dropped and the line break becomes U+FFFD.
    for (const auto& [message, spoken] :
         {std::pair{QStringLiteral("Hot in here."), QStringLiteral("Hot in here.")},
          std::pair{QStringLiteral("Evil\u202Egnp.exe\nis cooking"), QStringLiteral("Evilgnp.exe\uFFFDis cooking")}}) {
        ASSERT_TRUE(show(message, 7));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(peek->panel()));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::Window);
        EXPECT_EQ(face->text(QAccessible::Name), spoken);
        // The text must be both the window's accessible name and the name of the announcer's
        // notification widget.
        const QWidget* notification = AccessibleAnnouncer::notificationOf(*peek->panel());
        ASSERT_NE(notification, nullptr);
        EXPECT_EQ(notification->accessibleName(), spoken);
        // The description is expected to stay empty, so nothing is left once the peek goes.
        EXPECT_TRUE(face->text(QAccessible::Description).isEmpty()) << "a description would outlive the peek";
    }
}

} // namespace
} // namespace halvrick
