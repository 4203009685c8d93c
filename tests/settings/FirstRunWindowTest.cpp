/*
 * Drives the first-run window through FirstRunWindowController against the fixture's settings,
 * notifier and login-item doubles. show() gives the controller a fixed clock and calendar, a
 * motion query and a callback that counts popovers. Each test then ends or inspects the window and
 * checks four things: what was stored, what reached the login item and the notifier, and whether
 * the window is gone. Some tests also save window grabs to the working directory for looking at by
 * hand.
 */
#include "AccessibleTree.h"
#include "DarkPalette.h"
#include "SettingsTestSupport.h"
#include "pea/AnimatedPeaView.h"
#include "settings/FirstRunView.h"
#include "settings/FirstRunWindowController.h"

#include <QApplication>
#include <QDir>
#include <QShortcut>
#include <QTest>
#include <gtest/gtest.h>

namespace halvrick {
namespace {

using testing_support::settle;

class FirstRunWindowTest : public testing_support::SettingsTest {
protected:
    void show(AppIdentity identity = AppIdentity()) {
        // A fixed morning in a fixed zone keeps what the window shows from depending on when or
        // where the test runs.
        const Calendar berlin("Europe/Berlin");
        // The motion lambda reads the member on every call, so a test can change reducesMotion
        // after show() and have refreshMotion() see the new value.
        controller->show({settings, notifier, loginItem, std::move(identity),
                          WallClock{[berlin] { return berlin.date(2026, 3, 5, 9); }, [berlin] { return berlin; }},
                          [this] { return reducesMotion; }},
                         [this] { ++popoversOpened; });
        ASSERT_NE(controller->view(), nullptr);
    }

    // What a later launch reads.
    bool storedAsCompleted() { return SettingsStore(defaults).hasCompletedFirstRun(); }

    // Emits the matching shortcut's activated signal directly, so no key event or window focus is
    // needed; FAIL() only returns from this helper and leaves the test marked failed.
    void pressShortcut(Qt::Key key) {
        for (QShortcut* shortcut : controller->window()->findChildren<QShortcut*>()) {
            if (shortcut->key() == QKeySequence(key)) {
                emit shortcut->activated();
                return;
            }
        }
        FAIL() << "no shortcut for the key";
    }

    // Replaced at the start of each looped case, so each case meets a fresh window.
    std::unique_ptr<FirstRunWindowController> controller = std::make_unique<FirstRunWindowController>();
    int popoversOpened = 0;
    bool reducesMotion = false;
};

struct Ending {
    const char* name;
    std::function<void()> end;
};

// However the window ends, the first run is stored once and the popover opens once; the window goes.
TEST_F(FirstRunWindowTest, EveryWayOfEndingCompletesTheFirstRunOnce) {
    const std::vector<Ending> endings{
        {"Skip", [this] { controller->view()->skipButton().click(); }},
        {"LetsGo", [this] { controller->view()->goButton().click(); }},
        {"CloseButton", [this] { controller->window()->close(); }},
        {"Escape", [this] { pressShortcut(Qt::Key_Escape); }},
        {"Return", [this] { QTest::keyClick(&controller->view()->openAtLogin(), Qt::Key_Return); }},
    };
    // Each ending needs first run unmarked and a zeroed popover count; otherwise a flag or count
    // left by the previous ending would pass it.
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        controller = std::make_unique<FirstRunWindowController>();
        settings.setHasCompletedFirstRun(false);
        popoversOpened = 0;
        show();
        ending.end();
        settle();
        EXPECT_TRUE(controller->completed());
        EXPECT_TRUE(storedAsCompleted());
        EXPECT_EQ(popoversOpened, 1);
        EXPECT_EQ(controller->window(), nullptr);
    }
}

// Return presses the button it is typed on; typed on anything else it means "Let's go".
TEST_F(FirstRunWindowTest, ReturnPressesTheFocusedButtonElseLetsGo) {
    struct Case {
        const char* name;
        std::function<QWidget&(FirstRunView&)> target;
        Qt::Key key;
        bool applied;
    };
    // Skip, pressed by Return or Enter, still completes and closes but leaves the ticked box
    // unapplied. Return on Let's go or on a choice box applies it, so the entry, reset to off
    // before each case, ends enabled.
    for (const Case& c :
         {Case{"Skip", [](FirstRunView& v) -> QWidget& { return v.skipButton(); }, Qt::Key_Return, false},
          Case{"Skip, Enter", [](FirstRunView& v) -> QWidget& { return v.skipButton(); }, Qt::Key_Enter,
               false},
          Case{"Let's go", [](FirstRunView& v) -> QWidget& { return v.goButton(); }, Qt::Key_Return, true},
          Case{"a choice", [](FirstRunView& v) -> QWidget& { return v.notify(); }, Qt::Key_Return, true}}) {
        SCOPED_TRACE(c.name);
        controller = std::make_unique<FirstRunWindowController>();
        settings.setHasCompletedFirstRun(false);
        loginItem.setHeld(false);
        loginItem.writes = 0;
        show();
        // Ticking the box against an entry that is off makes it a change, so only a path that
        // applies the choices writes it.
        controller->view()->openAtLogin().setChecked(true);
        QWidget& target = c.target(*controller->view());
        target.setFocus();
        QTest::keyClick(&target, c.key);
        settle();
        EXPECT_TRUE(storedAsCompleted());
        EXPECT_EQ(controller->window(), nullptr);
        EXPECT_EQ(loginItem.isEnabled(), c.applied) << "opening at login is applied by \"Let's go\" alone";
    }
}

TEST_F(FirstRunWindowTest, SkipAppliesNeitherChoice) {
    loginItem.setHeld(true);
    show();
    // Both boxes are flipped from how they start, so any applied choice would show as a write, a
    // disabled entry or a pending notification request.
    controller->view()->openAtLogin().setChecked(false);
    controller->view()->notify().setChecked(true);
    controller->view()->skipButton().click();
    EXPECT_EQ(loginItem.writes, 0);
    EXPECT_TRUE(loginItem.isEnabled());
    EXPECT_TRUE(notifier.pending.empty());
}

TEST_F(FirstRunWindowTest, LetsGoWithBothOffUnregistersTheLoginItemAndLeavesNotificationsAlone) {
    loginItem.setHeld(true);
    settings.setNotificationsEnabled(true);
    show();
    EXPECT_TRUE(controller->view()->openAtLogin().isChecked()) << "starts as the desktop has it";
    EXPECT_FALSE(controller->view()->notify().isChecked());
    // The notify box starts unticked even with notifications on, and an unticked box is no request
    // to turn them off; only the changed login choice is written, once.
    controller->view()->openAtLogin().setChecked(false);
    controller->view()->goButton().click();
    EXPECT_EQ(loginItem.writes, 1);
    EXPECT_FALSE(loginItem.isEnabled());
    EXPECT_TRUE(settings.notificationsEnabled());
    EXPECT_TRUE(notifier.pending.empty());
}

// Only a changed choice reaches the desktop: an entry the user keeps switched off (which reads as off) is
// never removed by an unticked box, and one already on is not written again.
TEST_F(FirstRunWindowTest, LetsGoLeavesAnEntryAlreadyAsChosen) {
    // Left untouched, the box matches the held state in both rounds, so Let's go finds nothing to
    // change and writes nothing.
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held);
        controller = std::make_unique<FirstRunWindowController>();
        loginItem.setHeld(held);
        loginItem.writes = 0;
        show();
        controller->view()->goButton().click();
        EXPECT_EQ(loginItem.writes, 0);
        EXPECT_EQ(loginItem.isEnabled(), held);
    }
}

// The first run is stored at once; the notification setting when the server answers, window or not.
TEST_F(FirstRunWindowTest, NotificationsAreStoredWhenTheServerAnswers) {
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        controller = std::make_unique<FirstRunWindowController>();
        // Starting from the opposite of the answer means a value stored before the answer, or
        // never stored at all, fails the checks.
        settings.setNotificationsEnabled(!answers);
        show();
        controller->view()->notify().setChecked(true);
        controller->view()->goButton().click();
        settle();
        EXPECT_TRUE(storedAsCompleted());
        EXPECT_EQ(settings.notificationsEnabled(), !answers) << "nothing before the answer";
        ASSERT_EQ(notifier.pending.size(), 1u);
        // The answer comes after the window has gone; the setting is still stored, both in memory
        // and in a fresh store over the same defaults.
        notifier.answer(answers);
        EXPECT_EQ(settings.notificationsEnabled(), answers);
        EXPECT_EQ(SettingsStore(defaults).notificationsEnabled(), answers);
    }
}

TEST_F(FirstRunWindowTest, WithoutAnIdentityTheChoicesAreLockedAndLetsGoStillCompletes) {
    settings.setNotificationsEnabled(true);
    loginItem.setHeld(true);
    // Without an identifier neither choice is offered. The login box shows unticked although the
    // entry is held, and a notify box ticked from code still asks for nothing.
    show(AppIdentity::withoutIdentifier());
    FirstRunView& view = *controller->view();
    EXPECT_FALSE(view.openAtLogin().isEnabled());
    EXPECT_FALSE(view.notify().isEnabled());
    EXPECT_FALSE(view.openAtLogin().isChecked());
    view.window()->grab().save(QDir::current().filePath(QStringLiteral("first-run-unpackaged.png")));
    view.notify().setChecked(true);
    view.goButton().click();
    EXPECT_FALSE(settings.notificationsEnabled());
    EXPECT_TRUE(storedAsCompleted());
}

TEST_F(FirstRunWindowTest, TheHelloPeaFollowsTheDesktopsMotionSetting) {
    reducesMotion = true;
    show();
    EXPECT_FALSE(controller->view()->pea().isAnimating());
    reducesMotion = false;
    controller->refreshMotion();
    EXPECT_TRUE(controller->view()->pea().isAnimating());
}

TEST_F(FirstRunWindowTest, TheWindowShowsTheSampleCardAsOnePicture) {
    show();
    FirstRunView& view = *controller->view();
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Halvrick"));
    EXPECT_GE(controller->window()->width(), FirstRunView::width);
    EXPECT_EQ(view.card().accessibleName(), QStringLiteral("A roast card, one tap away"));
    EXPECT_EQ(view.card().size(), QSize(252, 252));
    // grab() is in device pixels, so the card's centre, taken in window coordinates, is scaled by
    // the device pixel ratio before the pixel is read.
    const QImage shot = controller->window()->grab().toImage();
    shot.save(QDir::current().filePath(QStringLiteral("first-run.png")));
    const QPoint cardCentre = view.card().mapTo(controller->window(), view.card().rect().center());
    const QColor inCard = shot.pixelColor(cardCentre * shot.devicePixelRatio());
    EXPECT_GT(inCard.red(), inCard.blue()) << "the card's warm gradient is painted";

    // The sample blames a browser a Linux user has, as an installed application.
    const RoastCardData sample = FirstRunView::sampleCard(Calendar().date(2026, 3, 5, 9), Calendar());
    EXPECT_EQ(sample.app, AppKey(AppKey::Kind::app, "/usr/share/applications/firefox.desktop", "Firefox"));
    EXPECT_EQ(sample.state, HeatState::sweating);
    EXPECT_EQ(sample.cpuLoad, 78);
    EXPECT_EQ(sample.share, 0.42);
    EXPECT_EQ(sample.personality, Personality::mild);
}

// Looked at by hand: the window in a dark palette, set before it is built.
TEST_F(FirstRunWindowTest, TheWindowInTheDark) {
    const DarkPalette dark;
    show();
    // A few rounds of event processing let queued layout and paint work run before the grab.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(controller->window()->grab().save(QDir::current().filePath(QStringLiteral("first-run-dark.png"))));
}

TEST_F(FirstRunWindowTest, AScreenReaderCanReadTheWholeWindow) {
    accessibletree::activate();
    show();
    accessibletree::expectReadable(*controller->window());
}
} // namespace
} // namespace halvrick
