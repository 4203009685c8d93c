#include "ShellTestSupport.h"

#include "menubar/LiveMenu.h"
#include "menubar/PopoverFooter.h"
#include "menubar/PopoverView.h"
#include "menubar/PopupPanel.h"
#include "menubar/SpokenMessages.h"
#include "pea/AnimatedPeaView.h"
#include "pea/CursorPeaView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QToolButton>

namespace halvrick::shelltest {
namespace {

using namespace std::chrono_literals;

using StatusItemControllerTest = ShellTest;

TEST_F(StatusItemControllerTest, ClickRouting) {
    makeController();
    struct Case {
        const char* name;
        TrayPresence::Click click;
        Qt::KeyboardModifiers keys;
        bool openBefore;
        bool openAfter;
        bool menuShown;
        bool debugUnlocked;
    };
    const Case cases[] = {
        {"left click opens", TrayPresence::Click::trigger, Qt::NoModifier, false, true, false, false},
        {"left click closes", TrayPresence::Click::trigger, Qt::NoModifier, true, false, false, false},
        {"ctrl click pops the menu", TrayPresence::Click::trigger, Qt::ControlModifier, false, false, true, false},
        {"ctrl alt click adds debug", TrayPresence::Click::trigger, Qt::ControlModifier | Qt::AltModifier, false,
         false, true, true},
        {"alt click unlocks debug", TrayPresence::Click::trigger, Qt::AltModifier, false, true, false, true},
        {"the tray shows its own context menu", TrayPresence::Click::context, Qt::NoModifier, false, false, false,
         false},
    };
    // In this order: the model keeps debugUnlocked from the last Alt-click open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->closePopover();
        if (c.openBefore) {
            controller->showPopover(false);
        }
        wait(1s);
        heldKeys = c.keys;
        controller->handleClick(c.click, c.keys);
        EXPECT_EQ(controller->isPopoverShown(), c.openAfter);
        EXPECT_EQ(controller->statusMenu().isVisible(), c.menuShown);
        if (c.openAfter || c.menuShown) {
            EXPECT_EQ(controller->debugUnlocked(), c.debugUnlocked);
        }
        if (c.openAfter) {
            EXPECT_EQ(model->debugUnlocked(), c.debugUnlocked);
            EXPECT_TRUE(model->isPopoverOpen());
        }
        controller->statusMenu().hide();
    }
}

TEST_F(StatusItemControllerTest, TheClickThatClosedThePopoverDoesNotReopenIt) {
    makeController();
    click();
    ASSERT_TRUE(controller->isPopoverShown());
    // A click outside closes the popup on the press; the tray reports the same click just after.
    controller->popoverPanel().hide();
    EXPECT_FALSE(model->isPopoverOpen());
    wait(100ms);
    click();
    EXPECT_FALSE(controller->isPopoverShown());
    wait(StatusItemController::reopenGuard);
    click();
    EXPECT_TRUE(controller->isPopoverShown());
}

TEST_F(StatusItemControllerTest, MenuFollowsTheModel) {
    makeController();
    StatusMenu& menu = controller->statusMenu();
    ASSERT_EQ(tray->menu, &menu);
    EXPECT_EQ(menu.action(MenuRow::Command::debugMenu), nullptr);

    click(Qt::AltModifier);
    EXPECT_NE(menu.action(MenuRow::Command::debugMenu), nullptr);
    // The tray host shows the menu on a right click: each follows the Alt of its own click.
    heldKeys = Qt::NoModifier;
    emit menu.aboutToShow();
    EXPECT_EQ(menu.action(MenuRow::Command::debugMenu), nullptr) << "a plain right click after an Alt click";
    heldKeys = Qt::AltModifier;
    emit menu.aboutToShow();
    EXPECT_NE(menu.action(MenuRow::Command::debugMenu), nullptr);
    // The debug windows of this build.
    menu.action(MenuRow::Command::sampleWrapped)->trigger();
    menu.action(MenuRow::Command::artworkLab)->trigger();
    EXPECT_EQ(sampleWrappedShown, 1);
    EXPECT_EQ(artworkLabShown, 1);
    heldKeys = Qt::NoModifier;
    emit menu.aboutToShow();
    EXPECT_EQ(menu.action(MenuRow::Command::debugMenu), nullptr);
    controller->closePopover();
    wait(1s);
    click();
    EXPECT_EQ(menu.action(MenuRow::Command::debugMenu), nullptr) << "a plain click locks the debug items again";
    // Ctrl+Alt+click pops it with the Debug items, a later plain Ctrl+click without.
    controller->closePopover();
    click(Qt::ControlModifier | Qt::AltModifier);
    EXPECT_NE(menu.action(MenuRow::Command::debugMenu), nullptr);
    menu.hide();
    click(Qt::ControlModifier);
    EXPECT_EQ(menu.action(MenuRow::Command::debugMenu), nullptr);
    menu.hide();
    wait(1s);
    click();

    // The windows this build has, each opened with the popover out of the way.
    EXPECT_TRUE(controller->isPopoverShown());
    menu.action(MenuRow::Command::history)->trigger();
    EXPECT_FALSE(controller->isPopoverShown());
    menu.action(MenuRow::Command::vitals)->trigger();
    menu.action(MenuRow::Command::settings)->trigger();
    EXPECT_EQ(historyShown, 1);
    EXPECT_EQ(vitalsShown, 1);
    EXPECT_EQ(settingsShown, 1);
    menu.action(MenuRow::Command::roast)->trigger();
    menu.action(MenuRow::Command::wrapped)->trigger();
    EXPECT_EQ(roastShown, 1);
    EXPECT_EQ(wrappedShown, 1);

    menu.action(MenuRow::Command::openPopover)->trigger();
    EXPECT_TRUE(controller->isPopoverShown());
}

// Over a whole warm loop with a new load every second that rounds to the same figure, the tray hears of
// the frames that differ and nothing else; a new figure is one redrawn frame.
TEST_F(StatusItemControllerTest, TheTrayIsToldOfAFrameOnlyWhenWhatItShowsChanges) {
    settings->setMenuBarDisplay(MenuBarDisplay::faceAndCPU);
    makeController();
    model->setForcedState(HeatState::warm);
    model->ingestLoad(48.2, world.now);
    QCoreApplication::processEvents();
    const std::vector<QIcon>& frames = controller->animator().frames();
    ASSERT_EQ(frames.size(), 48U);
    const int before = tray->iconsSet;
    const std::vector<double> loads{47.6, 48.4, 47.9, 48.1};
    std::size_t advanced = 0;
    std::size_t second = 0;
    for (std::size_t wakes = 0; advanced < frames.size(); ++wakes) {
        ASSERT_TRUE(frameTimer->isActive());
        ASSERT_LT(wakes, frames.size());
        advanced +=
            static_cast<std::size_t>(std::lround(frameTimer->interval / TrayIconAnimator::frameInterval));
        frameTimer->fire();
        for (; second < advanced / 8; ++second) {
            world.advance(1);
            model->ingestLoad(loads[second % loads.size()], world.now);
            QCoreApplication::processEvents();
        }
    }
    // The ticks gone by that show another icon than the tick before.
    int changes = 0;
    for (std::size_t t = 1; t <= advanced; ++t) {
        changes += frames[t % frames.size()].cacheKey() != frames[(t - 1) % frames.size()].cacheKey() ? 1 : 0;
    }
    EXPECT_EQ(tray->iconsSet - before, changes);

    const int beforeFigure = tray->iconsSet;
    model->ingestLoad(63, world.now);
    QCoreApplication::processEvents();
    EXPECT_EQ(tray->iconsSet - beforeFigure, 1);
}

// A tray that shows icons at their times holds the meltdown loop's next six seconds, and the program wakes
// only to hand over more.
TEST_F(StatusItemControllerTest, ATrayThatShowsIconsAtTheirTimesIsHandedTheLoopAhead) {
    makeController();
    tray->takesIconsAhead = true;
    const int before = tray->iconsSet;
    model->setForcedState(HeatState::meltdown);
    EXPECT_EQ(tray->iconsSet - before, 1);
    ASSERT_EQ(tray->batchesAhead.size(), 1U);
    EXPECT_EQ(tray->batchesAhead.front(), 48U) << "a new face every frame for six seconds";
    ASSERT_TRUE(frameTimer->isActive());
    EXPECT_NEAR(frameTimer->interval, 5, 0.01);

    frameTimer->fire();
    EXPECT_EQ(tray->batchesAhead.size(), 2U);
    EXPECT_EQ(tray->iconsSet - before, 1);

    model->setForcedState(HeatState::chill);
    EXPECT_EQ(tray->iconsSet - before, 2);
    EXPECT_FALSE(frameTimer->isActive());
}

TEST_F(StatusItemControllerTest, DebugEnvironmentAlwaysOffersTheDebugItems) {
    debugEnvironment = true;
    makeController();
    EXPECT_NE(controller->statusMenu().action(MenuRow::Command::debugMenu), nullptr);
    click();
    EXPECT_TRUE(model->debugUnlocked());
}

TEST_F(StatusItemControllerTest, IconFollowsTheMenuFaceAndTheFigure) {
    makeController();
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->animator().frames().size(), 1U);
    EXPECT_FALSE(frameTimer->isActive());
    EXPECT_EQ(tray->toolTip, QStringLiteral("Halvrick: Chill"));
    EXPECT_GE(tray->iconsSet, 1);

    model->setForcedState(HeatState::meltdown);
    EXPECT_GT(controller->animator().frames().size(), 1U);
    EXPECT_TRUE(frameTimer->isActive());
    EXPECT_EQ(tray->toolTip, QStringLiteral("Halvrick: Meltdown"));

    // The display setting takes effect after the event loop's hop.
    settings->setMenuBarDisplay(MenuBarDisplay::cpu);
    EXPECT_TRUE(frameTimer->isActive());
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->animator().frames().size(), 1U);
    EXPECT_FALSE(frameTimer->isActive());
    EXPECT_TRUE(tray->toolTip.startsWith(QStringLiteral("Halvrick: Meltdown, CPU ")));
}

TEST_F(StatusItemControllerTest, ActionsCloseThePopoverFirst) {
    makeController();
    click();
    controller->popoverView().vitalsLink().click();
    EXPECT_FALSE(controller->isPopoverShown());
    EXPECT_EQ(vitalsShown, 1);
}

TEST_F(StatusItemControllerTest, RestingClosesThePopover) {
    makeController();
    click();
    controller->restPhaseChanged(RestPhase::resting);
    EXPECT_FALSE(controller->isPopoverShown());
}

TEST_F(StatusItemControllerTest, ClosingThePopoverTellsTheModel) {
    makeController();
    click();
    ASSERT_TRUE(model->isPopoverOpen());
    controller->closePopover();
    EXPECT_FALSE(model->isPopoverOpen());
}

TEST_F(StatusItemControllerTest, WithoutATrayThePopoverOpensAsAWindow) {
    makeController(false);
    EXPECT_FALSE(controller->hasTray());
    EXPECT_TRUE(controller->isPopoverShown());
    EXPECT_FALSE(controller->popoverPanel().windowFlags().testFlag(Qt::Popup));

    // Nobody sees a tray icon, so its loop never wakes the program, hot or with a figure.
    model->setForcedState(HeatState::meltdown);
    settings->setMenuBarDisplay(MenuBarDisplay::faceAndCPU);
    QCoreApplication::processEvents();
    controller->updateCPUTitle();
    EXPECT_FALSE(frameTimer->isActive());
    EXPECT_TRUE(controller->animator().frames().empty());
}

// The window stays open all day: its pea moves only while the user is at it.
TEST_F(StatusItemControllerTest, TheWindowsPeaMovesOnlyWhileTheWindowIsActive) {
    makeController(false);
    QCoreApplication::processEvents();
    // The pointer is over some other program.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&controller->popoverPanel(), &leave);
    QApplication::setActiveWindow(&controller->popoverPanel());
    const AnimatedPeaView& pea = controller->popoverView().pea().pea();
    ASSERT_TRUE(pea.isAnimating());
    EXPECT_TRUE(pea.isMoving());
    EXPECT_TRUE(pea.isTicking());

    QWidget elsewhere;
    elsewhere.show();
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(&elsewhere);
    EXPECT_TRUE(pea.isAnimating()) << "the popover is still open";
    EXPECT_EQ(pea.watchLevel(), WindowWatch::Level::seen);
    EXPECT_FALSE(pea.isMoving()) << "at most a face change still blends in";
}

// Left open all day, the window costs what an open popover does only while someone is at it: active, or
// under the pointer. Opened at launch, it leaves the focus where the user had it.
TEST_F(StatusItemControllerTest, TheWindowCountsAsAnOpenPopoverOnlyWhileWatched) {
    makeController(false);
    QCoreApplication::processEvents();
    PopupPanel& window = controller->popoverPanel();
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    QWidget elsewhere;
    elsewhere.show();
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(&elsewhere);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&window, &leave);
    EXPECT_FALSE(model->isPopoverOpen());
    EXPECT_FALSE(world.breakdownTimer->isActive());

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(model->isPopoverOpen()) << "under the pointer";
    EXPECT_TRUE(world.breakdownTimer->isActive());
    QCoreApplication::sendEvent(&window, &leave);
    EXPECT_FALSE(model->isPopoverOpen());

    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(model->isPopoverOpen()) << "active";
    window.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->isPopoverOpen()) << "minimised";
    window.showNormal();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->isPopoverOpen());

    // Asked for (a tapped notification), it comes forward and takes the focus.
    window.hide();
    EXPECT_FALSE(model->isPopoverOpen());
    controller->showPopover();
    EXPECT_FALSE(window.testAttribute(Qt::WA_ShowWithoutActivating));
}

// Without a tray the window is the program's home: what it opens comes beside it, and a break leaves it.
TEST_F(StatusItemControllerTest, WithoutATrayTheWindowStaysAsItOpensWindowsAndThroughABreak) {
    // The debug items open windows too.
    debugEnvironment = true;
    makeController(false);
    QCoreApplication::processEvents();
    PopoverView& view = controller->popoverView();
    LiveMenu& more = view.footer().moreMenu();
    const std::vector<std::pair<const char*, std::function<void()>>> opens{
        {"What changed…", [&] { view.vitalsLink().click(); }},
        {"Roast this", [&] { view.roastButton().click(); }},
        {"Settings…", [&] { view.footer().settingsButton().click(); }},
        {"More: roast", [&] { more.action(MenuRow::Command::roast)->trigger(); }},
        {"More: history", [&] { more.action(MenuRow::Command::history)->trigger(); }},
        {"More: vitals", [&] { more.action(MenuRow::Command::vitals)->trigger(); }},
        {"More: wrapped", [&] { more.action(MenuRow::Command::wrapped)->trigger(); }},
        {"More: settings", [&] { more.action(MenuRow::Command::settings)->trigger(); }},
        {"More: sample wrapped", [&] { more.action(MenuRow::Command::sampleWrapped)->trigger(); }},
        {"More: artwork lab", [&] { more.action(MenuRow::Command::artworkLab)->trigger(); }},
    };
    int opened = 0;
    for (const auto& [name, open] : opens) {
        open();
        EXPECT_TRUE(controller->isPopoverShown()) << name;
        const int now = settingsShown + historyShown + vitalsShown + roastShown + wrappedShown +
                        sampleWrappedShown + artworkLabShown;
        EXPECT_EQ(now, ++opened) << name << " opens its window";
    }

    controller->restPhaseChanged(RestPhase::resting);
    EXPECT_TRUE(controller->isPopoverShown()) << "a break leaves it";
}

// Closed or minimised, the window comes back for a prompt or a reminder come due, showing it, without taking
// the keyboard from the program in use; a heads-up waits in its card for the next opening, and rows coming
// and going leave a minimised window as it is.
class TheWindowComesBackTest : public ShellTest, public testing::WithParamInterface<bool> {};

TEST_P(TheWindowComesBackTest, ForAPromptOrAReminderWithoutTheKeyboard) {
    const bool minimised = GetParam();
    struct Due {
        const char* name;
        std::function<void()> comes;
        std::function<bool(const PopoverLayout&)> shows;
    };
    // One after the other on the same day: the prompt outranks the reminder still due.
    const Due dues[] = {
        {"reminder", [this] { reminderDue(); },
         [](const PopoverLayout& layout) { return layout.card == PopoverCard::reminder; }},
        {"rest prompt", [this] { model->rest().handleRestEvents(model->rest().coach().promptNow(), true); },
         [](const PopoverLayout& layout) { return layout.header == PopoverHeader::restPrompt; }},
    };
    for (const auto& [name, due, shows] : dues) {
        SCOPED_TRACE(name);
        makeController(false);
        world.advance(1);
        model->ingestLoad(5, world.now);
        PopupPanel& window = controller->popoverPanel();
        // Asked for, then closed or minimised by the person, who goes on in another program.
        controller->closePopover();
        controller->showPopover();
        ASSERT_FALSE(window.testAttribute(Qt::WA_ShowWithoutActivating));
        int closings = 0;
        QObject::connect(&window, &PopupPanel::closed, [&closings] { ++closings; });
        QWidget elsewhere;
        elsewhere.show();
        if (minimised) {
            window.showMinimized();
        } else {
            controller->closePopover();
        }
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(&elsewhere);
        const int closingsBefore = closings;
        if (minimised) {
            EXPECT_FALSE(controller->isPopoverShown()) << "nobody sees a minimised window";
            // A heads-up's card comes: nothing due.
            model->showTestHeadsUp();
            QCoreApplication::processEvents();
            EXPECT_TRUE(window.isMinimized()) << "the window stays minimised";
        }
        const std::size_t saidBefore = controller->spokenMessages().log().size();

        due();
        QCoreApplication::processEvents();
        EXPECT_TRUE(controller->isPopoverShown());
        EXPECT_FALSE(window.isMinimized());
        EXPECT_EQ(closings, closingsBefore) << "coming back is no closing";
        // Asked not to take the focus (the offscreen platform activates whatever shows regardless).
        EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
        // No reader hears a focus move in a window that took no keyboard: it is said as it comes.
        EXPECT_EQ(controller->spokenMessages().log().size(), saidBefore + 1);
        EXPECT_TRUE(shows(controller->popoverView().shownLayout()));
        EXPECT_FALSE(controller->bubblePanel().isVisible());
        controller->closePopover();
        controller.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(WithoutATray, TheWindowComesBackTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Minimised" : "Closed";
                         });

TEST_F(StatusItemControllerTest, WithoutATrayAHeadsUpWaitsInTheWindowsCard) {
    makeController(false);
    controller->closePopover();
    model->showTestHeadsUp();
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->isPopoverShown());
    EXPECT_FALSE(controller->bubblePanel().isVisible());
    controller->showPopover();
    EXPECT_EQ(controller->popoverView().shownLayout().card, PopoverCard::headsUp);
}

// A tray that comes after the start gets the icon, its clicks and its menu, and the window gives way to
// the popover, which then behaves as it would had the tray been there from the start: the reminder the
// window showed goes into the bubble, under the icon once the tray has placed it.
TEST_F(StatusItemControllerTest, ATrayComingLaterTakesTheIconAndTheWindowGivesWayToThePopover) {
    makeController(false);
    ASSERT_TRUE(controller->isPopoverShown());
    reminderDue();
    ASSERT_NE(trayWatch, nullptr);
    FakeTray* const came = trayWatch->trayComes();
    ASSERT_NE(came, nullptr);
    EXPECT_TRUE(controller->hasTray());
    EXPECT_FALSE(controller->isPopoverShown());
    PopupPanel& bubble = controller->bubblePanel();
    EXPECT_TRUE(bubble.isVisible());
    EXPECT_EQ(controller->bubbleContent(), BubbleContent::reminder);
    came->place = QRect(400, 4, 22, 22);
    ASSERT_TRUE(came->onPlaced);
    came->onPlaced();
    EXPECT_EQ(bubble.geometry().center().x(), came->place->center().x());
    EXPECT_GE(bubble.y(), came->place->bottom());
    controller->closeBubble();
    model->reminders().complete();

    EXPECT_TRUE(controller->popoverPanel().windowFlags().testFlag(Qt::Popup));
    EXPECT_FALSE(came->icon.isNull());
    EXPECT_EQ(controller->animator().frames().size(), 1U);
    EXPECT_EQ(came->toolTip, controller->toolTip());
    EXPECT_EQ(came->menu, &controller->statusMenu());

    wait(1s);
    ASSERT_TRUE(came->onClick);
    came->onClick(TrayPresence::Click::trigger);
    EXPECT_TRUE(controller->isPopoverShown());
    EXPECT_TRUE(model->isPopoverOpen());
    controller->popoverView().vitalsLink().click();
    EXPECT_FALSE(controller->isPopoverShown()) << "the popover gives way to the window it opens";
    EXPECT_EQ(vitalsShown, 1);
}

// A tray that goes leaves the window, as if there had been none at the start: nothing of the tray is used
// again, the reminder its bubble showed is the window's card, said once, and the window takes no keyboard. A
// tray that comes again takes the icon back, as a tray coming late does.
TEST_F(StatusItemControllerTest, ATrayThatGoesLeavesTheWindowUntilATrayComesAgain) {
    makeController();
    model->setForcedState(HeatState::meltdown);
    QCoreApplication::processEvents();
    reminderDue();
    ASSERT_EQ(controller->bubbleContent(), BubbleContent::reminder);
    ASSERT_TRUE(frameTimer->isActive()) << "the hot pea moves in the tray";
    const std::size_t saidBefore = controller->spokenMessages().log().size();
    bool dropped = false;
    tray->dropped = &dropped;

    ASSERT_TRUE(trayWatch->trayGoes());
    EXPECT_TRUE(dropped) << "the presence in the tray that went is dropped";
    EXPECT_FALSE(controller->hasTray());
    EXPECT_FALSE(controller->bubblePanel().isVisible());
    PopupPanel& window = controller->popoverPanel();
    EXPECT_TRUE(controller->isPopoverShown());
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::Popup));
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(controller->popoverView().shownLayout().card, PopoverCard::reminder);
    EXPECT_EQ(controller->spokenMessages().log().size(), saidBefore) << "a card moving is no new arrival";
    EXPECT_FALSE(frameTimer->isActive()) << "no icon to animate";
    // The window stays through what it opens, as the window of a trayless start does.
    controller->popoverView().vitalsLink().click();
    EXPECT_TRUE(controller->isPopoverShown());

    FakeTray* const came = trayWatch->trayComes();
    ASSERT_NE(came, nullptr);
    EXPECT_TRUE(controller->hasTray());
    EXPECT_FALSE(controller->isPopoverShown());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::Popup));
    EXPECT_EQ(controller->bubbleContent(), BubbleContent::reminder);
    EXPECT_FALSE(came->icon.isNull());
    EXPECT_TRUE(frameTimer->isActive());
    EXPECT_EQ(came->toolTip, controller->toolTip());
    EXPECT_EQ(came->menu, &controller->statusMenu());
    ASSERT_TRUE(came->onClick);
}

// A tray that takes the place of the one there (a panel restarted at once) gets the icon on show, the clicks,
// the menu and the tooltip; the program stays in the tray.
TEST_F(StatusItemControllerTest, ATrayInPlaceOfTheOneThereTakesTheIcon) {
    makeController();
    QCoreApplication::processEvents();
    ASSERT_GE(tray->iconsSet, 1);
    bool dropped = false;
    tray->dropped = &dropped;
    FakeTray* const came = trayWatch->trayComes();
    ASSERT_NE(came, nullptr);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(came->iconsSet, 1) << "the icon on show, though the tray before showed the same";
    EXPECT_EQ(came->toolTip, controller->toolTip());
    EXPECT_EQ(came->menu, &controller->statusMenu());
    EXPECT_FALSE(controller->isPopoverShown());
    wait(1s);
    came->onClick(TrayPresence::Click::trigger);
    EXPECT_TRUE(controller->isPopoverShown());
}

// Every flavour of the Wayland plugin is Wayland alone; XWayland sessions run on xcb.
TEST(StatusItemDesktopTest, OnlyWaylandPlatformsGoWithoutBubbles) {
    const std::pair<const char*, bool> platforms[] = {
        {"wayland", false}, {"wayland-egl", false}, {"wayland-brcm", false},
        {"xcb", true},      {"offscreen", true},    {"", true},
    };
    for (const auto& [name, places] : platforms) {
        EXPECT_EQ(StatusItemController::Desktop::placesBubbles(QString::fromUtf8(name)), places) << name;
    }
}

} // namespace
} // namespace halvrick::shelltest
