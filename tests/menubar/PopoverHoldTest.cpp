#include "menubar/PopoverHold.h"

#include "ShellTestSupport.h"
#include "menubar/BlameList.h"
#include "menubar/PopoverFooter.h"
#include "menubar/PopoverView.h"
#include "menubar/PopupPanel.h"
#include "menubar/RestPromptView.h"

#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <vector>

namespace halvrick::shelltest {
namespace {

TEST(PopoverHoldRules, AKeyboardHoldsOnlyWhileItsWindowIsActive) {
    struct Case {
        const char* name;
        HoldFacts facts;
        bool holds;
    };
    const std::vector<Case> cases{
        {"keyed, active, the focus would hide",
         {.keyed = true, .windowActive = true, .shows = true, .wouldHideFocus = true},
         true},
        {"the person went to another window",
         {.keyed = true, .windowActive = false, .shows = true, .wouldHideFocus = true},
         false},
        {"nobody keyed",
         {.keyed = false, .windowActive = true, .shows = true, .wouldHideFocus = true},
         false},
        {"closed", {.keyed = true, .windowActive = true, .shows = false, .wouldHideFocus = true}, false},
        {"what comes hides nothing of theirs",
         {.keyed = true, .windowActive = true, .shows = true, .wouldHideFocus = false},
         false},
        {"a pointer aiming at the window is no key",
         {.keyed = true, .shows = true, .wouldHideFocus = true, .pointerInside = true, .pointerAiming = true},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keyboardHolds(c.facts), c.holds);
    }
}

// A pointer left on a window behind the program the person types in held a break for minutes; a click on
// a window that was not active landed on what moved in before its activation came.
TEST(PopoverHoldRules, APointerHoldsOnTheActiveWindowAndForTheClickThatActivatesIt) {
    struct Case {
        const char* name;
        HoldFacts facts;
        bool holds;
    };
    const std::vector<Case> cases{
        {"resting on the active window", {.windowActive = true, .shows = true, .pointerInside = true}, true},
        {"resting on a window the person left",
         {.windowActive = false, .shows = true, .pointerInside = true},
         false},
        {"aiming at a window that is not active",
         {.windowActive = false, .shows = true, .pointerInside = true, .pointerAiming = true},
         true},
        {"aiming, then closed", {.shows = false, .pointerInside = true, .pointerAiming = true}, false},
        {"elsewhere", {.windowActive = true, .shows = true, .pointerInside = false}, false},
        {"closed under it", {.windowActive = true, .shows = false, .pointerInside = true}, false},
        {"keys alone hold nothing here",
         {.keyed = true, .windowActive = true, .shows = true, .wouldHideFocus = true, .pointerInside = false},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pointerHolds(c.facts), c.holds);
    }
}

// What the window hears of a click, in the order a desktop may report it: the pointer coming in, the press,
// the release, the window's activation that the press brings, and a change of the model (a break offered,
// a new program leading the rows) whose refresh runs between them. A desktop that grabs the pointer to
// activate the window on a press reports the pointer leaving though it stays (grabLeave).
enum class Step { enter, grabLeave, press, release, activate, change };

struct Order {
    const char* name;
    std::vector<Step> steps;
    // The pointer was on another window above the gear, which closes and leaves the pointer on the gear
    // without a move, as a click after closing a window of the program's own may find it.
    bool pointerUnderAClosingWindow = false;
};

void PrintTo(const Order& order, std::ostream* out) {
    *out << order.name;
}

// The popover as a window of its own (no tray), another program active, and a click on its gear.
class PopoverWindowHoldTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        PopoverActions actions;
        actions.openSettings = [this] { ++settingsOpened; };
        view = new PopoverView(*model, false, std::move(actions), WallClock::system());
        panel.setContent(view);
        // On the screen, which offscreen is 800 by 600.
        panel.move(440, 120);
        heatUp();
        model->popoverWillOpen(false);
        view->refresh();
        // The pointer far from the windows.
        QCursor::setPos(0, 599);
        show();
        elsewhere.resize(200, 100);
        elsewhere.move(20, 20);
        elsewhere.show();
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        QCoreApplication::processEvents();
        ASSERT_FALSE(panel.isActiveWindow());
        ASSERT_FALSE(view->holdsLayoutStill());
    }

    void TearDown() override {
        panel.hide();
        ShellTest::TearDown();
    }

    void show() {
        panel.show();
        QCoreApplication::processEvents();
        panel.layout()->activate();
        gearPlace = gear().mapTo(&panel, gear().rect().center());
    }

    QToolButton& gear() const { return view->footer().settingsButton(); }
    QPoint gearOnScreen() const { return panel.mapToGlobal(gearPlace); }

    void run(Step step) {
        switch (step) {
        case Step::enter:
            QCursor::setPos(gearOnScreen());
            break;
        case Step::grabLeave: {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(view, &leave);
            break;
        }
        case Step::press:
            QTest::mousePress(panel.windowHandle(), Qt::LeftButton, {}, gearPlace);
            break;
        case Step::release:
            QTest::mouseRelease(panel.windowHandle(), Qt::LeftButton, {}, gearPlace);
            break;
        case Step::activate:
            panel.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
            break;
        case Step::change:
            model->rest().handleRestEvents(model->rest().coach().promptNow(), false);
            for (int i = 0; i < 6; ++i) {
                world.advance(2);
                model->ingestProcesses(fakes::processSample(world.now, 2, {{fakes::app("Game"), 4}}));
            }
            break;
        }
        QCoreApplication::processEvents();
        panel.layout()->activate();
    }

    PopupPanel panel{PopupPanel::Kind::window};
    PopoverView* view = nullptr;
    QWidget elsewhere;
    QPoint gearPlace;
    int settingsOpened = 0;
};

class PopoverClickOrderTest : public PopoverWindowHoldTest, public testing::WithParamInterface<Order> {};

TEST_P(PopoverClickOrderTest, NothingMovesFromThePointersComingToTheRelease) {
    const Order& order = GetParam();
    if (order.pointerUnderAClosingWindow) {
        elsewhere.setGeometry(QRect(gearOnScreen() - QPoint(40, 40), QSize(80, 80)));
        QCoreApplication::processEvents();
        QCursor::setPos(gearOnScreen());
        QCoreApplication::processEvents();
        elsewhere.hide();
        QCoreApplication::processEvents();
    }
    const std::vector<AppKey> rows = view->blameList().rowOrder();
    bool pointerCame = order.pointerUnderAClosingWindow;
    for (const Step step : order.steps) {
        run(step);
        pointerCame = pointerCame || step == Step::enter || step == Step::press || step == Step::activate;
        if (pointerCame) {
            EXPECT_EQ(gear().mapTo(&panel, gear().rect().center()), gearPlace) << "after step " << int(step);
            EXPECT_EQ(view->shownLayout().header, PopoverHeader::normal) << "after step " << int(step);
            EXPECT_EQ(view->blameList().rowOrder(), rows) << "after step " << int(step);
        }
    }
    EXPECT_EQ(settingsOpened, 1) << "the click landed on the gear";
    ASSERT_EQ(view->wantedLayout().header, PopoverHeader::restPrompt) << "the break came meanwhile";
}

using S = Step;
INSTANTIATE_TEST_SUITE_P(
    Orders, PopoverClickOrderTest,
    testing::Values(
        Order{"EnterChangePressReleaseActivate", {S::enter, S::change, S::press, S::release, S::activate}},
        Order{"EnterPressChangeReleaseActivate", {S::enter, S::press, S::change, S::release, S::activate}},
        Order{"EnterPressReleaseChangeActivate", {S::enter, S::press, S::release, S::change, S::activate}},
        Order{"PressBeforeItsEnterChangeReleaseActivate", {S::press, S::change, S::release, S::activate}},
        Order{"PressActivateChangeRelease", {S::press, S::activate, S::change, S::release}},
        Order{"EnterActivateChangePressRelease", {S::enter, S::activate, S::change, S::press, S::release}},
        Order{"EnterGrabLeaveActivateChangePressRelease",
              {S::enter, S::grabLeave, S::activate, S::change, S::press, S::release}},
        Order{"AWindowAboveClosesChangePressReleaseActivate",
              {S::change, S::press, S::release, S::activate},
              true}),
    [](const testing::TestParamInfo<Order>& info) { return std::string(info.param.name); });

// A pointer that came onto the window and stopped there without a click, while the person works in another
// program, holds what comes only a moment.
TEST_F(PopoverWindowHoldTest, APointerThatCameAndRestsWithoutAClickHoldsOnlyForItsAim) {
    run(Step::enter);
    run(Step::change);
    EXPECT_EQ(view->shownLayout().header, PopoverHeader::normal) << "waits for the click on its way";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !view->holdsLayoutStill(); }, 10 * PopoverHold::aimTime.count()));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->shownLayout().header, PopoverHeader::restPrompt);
    EXPECT_EQ(view->blameList().rowOrder().front(), fakes::app("Game"));
}

// A heads-up that ran out under the pointer resting on the gear shrank the window, and the click landed on
// the desktop. Its room stays until the pointer leaves, the window is left or the aim's time runs out, and
// then everything settles at once.
TEST_F(PopoverWindowHoldTest, AHeadsUpRunningOutUnderTheGearLeavesTheClickOnIt) {
    // The card shows, then the pane and then the window grow to hold it.
    const auto settle = [this] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            panel.layout()->activate();
        }
    };
    const auto headsUpOnShow = [this, settle] {
        model->announce("Psst.", std::nullopt, std::nullopt);
        settle();
        gearPlace = gear().mapTo(&panel, gear().rect().center());
    };
    const auto runOut = [this, settle] {
        world.advance(60);
        settle();
    };
    const auto gearStands = [this] { return gear().mapTo(&panel, gear().rect().center()); };

    // Resting on the active window: until the pointer leaves.
    run(Step::activate);
    headsUpOnShow();
    const int height = panel.height();
    run(Step::enter);
    runOut();
    ASSERT_FALSE(model->headsUpMessage().has_value());
    EXPECT_EQ(gearStands(), gearPlace);
    EXPECT_EQ(panel.height(), height);
    run(Step::press);
    run(Step::release);
    EXPECT_EQ(settingsOpened, 1) << "the click landed on the gear";
    QCursor::setPos(0, 599);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.height() < height; }, 5000))
        << "the room went with the pointer";

    // Aiming at the window from another program: until the aim's time runs out.
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    headsUpOnShow();
    run(Step::enter);
    ASSERT_TRUE(view->holdsLayoutStill());
    runOut();
    EXPECT_EQ(gearStands(), gearPlace);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !view->holdsLayoutStill(); }, 10 * PopoverHold::aimTime.count()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return gearStands() != gearPlace; }, 5000)) << "everything settled";
    EXPECT_EQ(view->vacancy(), PopoverVacancy{});
}

// A pointer resting on the window the person left holds nothing, and the cards and rows that show under it
// make it no aim.
TEST_F(PopoverWindowHoldTest, WhatShowsUnderARestingPointerMakesItNoAim) {
    run(Step::activate);
    // On the header, where the break's card comes.
    const QLabel& title = view->titleLabel();
    QCursor::setPos(title.mapToGlobal(title.rect().center()));
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->holdsLayoutStill());
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    QCoreApplication::processEvents();
    ASSERT_FALSE(view->holdsLayoutStill());
    run(Step::change);
    EXPECT_EQ(view->shownLayout().header, PopoverHeader::restPrompt);
    EXPECT_TRUE(view->restPromptHeader().underMouse()) << "the break's card came under the pointer";
    EXPECT_FALSE(view->holdsLayoutStill());
}

} // namespace
} // namespace halvrick::shelltest
