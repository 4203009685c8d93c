/*
 * Drives the General settings pane through a SettingsBindings built over the shared in-memory
 * store, fake login item and fake notifier. Each test checks that a control writes its value,
 * shows changes made elsewhere, and falls back to the real state when a write is refused or no
 * notification server answers. The fixture's make() rebuilds bindings and pane together, so a test
 * can set up the fakes first and then get a fresh pane that reads them. The two callbacks handed
 * to the pane only count calls, which lets the history and reset buttons be checked without doing
 * anything.
 */
#include "settings/GeneralPane.h"

#include "settings/FirstRunView.h"
#include "settings/SettingsBindings.h"
#include "ui/SegmentedControl.h"

#include "SettingsTestSupport.h"
#include "SettingsWays.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace halvrick {
namespace {

using testing_support::allWays;
using testing_support::name;
using testing_support::SettingsTest;
using testing_support::StoreWrites;
using testing_support::switchBy;
using testing_support::Way;

class GeneralPaneTest : public SettingsTest {
protected:
    // The default AppIdentity leaves both switches usable; AppIdentity::withoutIdentifier() locks
    // them and shows the development note, as a later test checks.
    void make(AppIdentity identity = AppIdentity()) {
        // The old pane goes first because it holds a reference to the old bindings, which the next
        // line destroys.
        pane.reset();
        bindings = std::make_unique<SettingsBindings>(settings, notifier, loginItem, identity);
        // The history and reset callbacks only bump counters, so a test sees that each button
        // delegates exactly once.
        pane = std::make_unique<GeneralPane>(*bindings, [this] { ++historyOpened; }, [this] { ++resetAsked; });
        pane->show();
    }

    std::unique_ptr<SettingsBindings> bindings;
    std::unique_ptr<GeneralPane> pane;
    // Counted by the callbacks above; make() does not reset them, so they add up across rebuilds
    // within one test.
    int historyOpened = 0;
    int resetAsked = 0;
};

TEST_F(GeneralPaneTest, LoginSwitchShowsWhatTheDesktopHoldsAfterEveryWrite) {
    // Held before make(), so the pane must read the desktop's state when it is built, not only
    // after a write.
    loginItem.setHeld(true);
    make();
    EXPECT_TRUE(pane->loginSwitch()->isChecked());
    EXPECT_TRUE(pane->loginErrorCaption()->isHidden());

    // With refusal set, the fake's setEnabled counts the attempt but returns this message and
    // keeps its held state.
    loginItem.refusal = "Could not write ~/.config/autostart/halvrick.desktop: No space left on device";
    pane->loginSwitch()->click();
    EXPECT_EQ(loginItem.writes, 1);
    // The click asked to turn the item off; the refusal leaves it held, so the switch is put back
    // to checked.
    EXPECT_TRUE(pane->loginSwitch()->isChecked()) << "a refused change leaves the item as it was";
    ASSERT_FALSE(pane->loginErrorCaption()->isHidden());
    EXPECT_EQ(pane->loginErrorCaption()->text().toStdString(), *loginItem.refusal);

    // With no refusal the next click, from checked, writes off and succeeds.
    loginItem.refusal.reset();
    pane->loginSwitch()->click();
    EXPECT_FALSE(pane->loginSwitch()->isChecked());
    EXPECT_FALSE(loginItem.isEnabled());
    EXPECT_TRUE(pane->loginErrorCaption()->isHidden()) << "a successful change clears the error";
}

// Starting from off: the refused turn-on leaves the switch unchecked and shows the fake's message
// word for word.
TEST_F(GeneralPaneTest, RefusedLoginTurnOnFallsBackToOff) {
    make();
    loginItem.refusal = "Permission denied";
    pane->loginSwitch()->click();
    EXPECT_FALSE(pane->loginSwitch()->isChecked());
    EXPECT_FALSE(pane->loginErrorCaption()->isHidden());
    EXPECT_EQ(pane->loginErrorCaption()->text(), QStringLiteral("Permission denied"));
}

// A click only starts a request to the notifier; the switch and the store stay off until answer()
// resolves it.
TEST_F(GeneralPaneTest, NotificationsStayOffUntilTheServerAnswersAndOffWhenNoneDoes) {
    make();
    pane->notificationsSwitch()->click();
    EXPECT_FALSE(pane->notificationsSwitch()->isChecked()) << "nothing is stored before the answer";
    EXPECT_FALSE(settings.notificationsEnabled());

    // answer(false) resolves the pending request as "no server", which keeps the store off and
    // shows the denied note.
    notifier.answer(false);
    EXPECT_FALSE(settings.notificationsEnabled());
    EXPECT_FALSE(pane->notificationsSwitch()->isChecked());
    EXPECT_FALSE(pane->notificationsDeniedCaption()->isHidden());
    EXPECT_EQ(
        pane->notificationsDeniedCaption()->text(),
        QStringLiteral("No notification service answered. Start your desktop's notification daemon, then "
                       "switch this on again."));
    // Every push button of the pane is checked, so no control sends the user to a settings page.
    for (QPushButton* button : pane->findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->text().contains(QStringLiteral("Notifications Settings")))
            << "Linux has no settings page to send the user to";
    }

    // A second click starts a new request; this time answering true stores the wish and hides the
    // note.
    pane->notificationsSwitch()->click();
    notifier.answer(true);
    EXPECT_TRUE(settings.notificationsEnabled());
    EXPECT_TRUE(pane->notificationsSwitch()->isChecked());
    EXPECT_TRUE(pane->notificationsDeniedCaption()->isHidden());
}

// The wish is stored before the pane is made; refresh() asks the server afresh, which then fails
// to answer.
TEST_F(GeneralPaneTest, TurningNotificationsOffLeavesTheDeniedNoteInPlace) {
    settings.setNotificationsEnabled(true);
    make();
    bindings->refresh();
    notifier.answer(false);
    EXPECT_TRUE(pane->notificationsSwitch()->isChecked()) << "the stored wish stays while the server is gone";
    EXPECT_TRUE(settings.notificationsEnabled());
    EXPECT_FALSE(pane->notificationsDeniedCaption()->isHidden());

    // Turning off writes false straight away without a request, and the earlier denied note stays
    // shown.
    pane->notificationsSwitch()->click();
    EXPECT_FALSE(settings.notificationsEnabled());
    EXPECT_TRUE(notifier.pending.empty()) << "turning off asks nothing";
    EXPECT_FALSE(pane->notificationsDeniedCaption()->isHidden());
}

// Without an identifier the login item is held after make() and re-read, yet the switch stays
// unchecked and disabled, and no request goes to the notifier.
TEST_F(GeneralPaneTest, WithoutAnIdentityBothSwitchesAreLockedAndTheNoteShows) {
    make(AppIdentity::withoutIdentifier());
    loginItem.setHeld(true);
    bindings->refresh();
    EXPECT_FALSE(pane->loginSwitch()->isChecked());
    EXPECT_FALSE(pane->loginSwitch()->isEnabled());
    EXPECT_FALSE(pane->notificationsSwitch()->isEnabled());
    EXPECT_FALSE(pane->developmentNote()->isHidden());
    EXPECT_TRUE(notifier.pending.empty());

    // Rebuilding with the default identity hides the note again.
    make();
    EXPECT_TRUE(pane->developmentNote()->isHidden());
}

// Picker indices as used here: personality 0 mild, 1 dramatic, 2 deadpan, 3 gremlin; tray style 0
// face, 1 faceAndCPU, 2 cpu. Each is stored as its name string.
TEST_F(GeneralPaneTest, PickersStoreTheCaseAndTheBlurbFollows) {
    make();
    EXPECT_EQ(pane->personalityBlurb()->text(), QStringLiteral("Dry, understated, a little worried."));
    pane->personalityPicker()->button(3)->click();
    EXPECT_EQ(settings.personality(), Personality::gremlin);
    EXPECT_EQ(defaults.getString("personality"), "gremlin");
    EXPECT_EQ(pane->personalityBlurb()->text(), QStringLiteral("Lowercase, feral, extremely online. Loves chaos."));

    pane->trayStylePicker()->button(2)->click();
    EXPECT_EQ(settings.menuBarDisplay(), MenuBarDisplay::cpu);
    EXPECT_EQ(defaults.getString("menuBarDisplay"), "cpu");

    // Written straight to the store, not through the pane: the picker and blurb must follow the
    // store's change.
    settings.setPersonality(Personality::deadpan);
    EXPECT_EQ(pane->personalityPicker()->currentIndex(), 2) << "a change made elsewhere shows at once";
    EXPECT_EQ(pane->personalityBlurb()->text(), QStringLiteral("Flat voice. Sees everything. Impressed by nothing."));
}

// Both start off in a fresh store, so one click each turns them on.
TEST_F(GeneralPaneTest, SwitchesStore) {
    make();
    pane->monochromeSwitch()->click();
    pane->soundSwitch()->click();
    EXPECT_TRUE(settings.menuBarMonochrome());
    EXPECT_TRUE(settings.soundsEnabled());
}

// A switch is stored however it is switched: a click, Space, or the action that a screen reader, switch
// access or voice control runs, which changes its state without any click.
TEST_F(GeneralPaneTest, EveryWayOfSwitchingStores) {
    // Each way starts from everything off and a new pane, so one way's leftovers cannot mask
    // another's.
    for (const Way way : allWays) {
        SCOPED_TRACE(name(way));
        settings.setMenuBarMonochrome(false);
        settings.setSoundsEnabled(false);
        settings.setNotificationsEnabled(false);
        loginItem.setHeld(false);
        make();

        // The first pass turns every switch on and the second turns it off again, since each
        // switchBy toggles once.
        for (const bool on : {true, false}) {
            SCOPED_TRACE(on ? "on" : "off");
            switchBy(*pane->monochromeSwitch(), way);
            EXPECT_EQ(defaults.getBool("menuBarMonochrome"), on);
            EXPECT_EQ(pane->monochromeSwitch()->isChecked(), on);
            switchBy(*pane->soundSwitch(), way);
            EXPECT_EQ(defaults.getBool("soundsEnabled"), on);
            EXPECT_EQ(pane->soundSwitch()->isChecked(), on);
            switchBy(*pane->loginSwitch(), way);
            EXPECT_EQ(loginItem.isEnabled(), on);
            EXPECT_EQ(pane->loginSwitch()->isChecked(), on);
            // Turning notifications on leaves one pending request, answered true before checking;
            // turning off asks nothing, so there is nothing to answer.
            switchBy(*pane->notificationsSwitch(), way);
            if (on) {
                ASSERT_EQ(notifier.pending.size(), 1U) << "turning on asks the server";
                notifier.answer(true);
            }
            EXPECT_EQ(defaults.getBool("notificationsEnabled"), on);
            EXPECT_EQ(pane->notificationsSwitch()->isChecked(), on);
        }
    }
}

// A refused login change shows the real state again however the switch was turned.
TEST_F(GeneralPaneTest, ARefusedLoginChangeFallsBackWhateverTurnedIt) {
    // The refusal is set after make() and cleared at the end of each round, so the pane is built
    // with a working item.
    for (const Way way : allWays) {
        SCOPED_TRACE(name(way));
        make();
        loginItem.refusal = "Permission denied";
        switchBy(*pane->loginSwitch(), way);
        EXPECT_FALSE(pane->loginSwitch()->isChecked());
        EXPECT_FALSE(pane->loginErrorCaption()->isHidden());
        loginItem.refusal.reset();
    }
}

// A reader's press chooses an option as a click does; choosing the option already chosen writes nothing.
TEST_F(GeneralPaneTest, EveryWayOfChoosingStoresAndTheChosenOptionWritesNothing) {
    // A reader's press on option 1 of each picker stores dramatic and faceAndCPU.
    make();
    testing_support::doAccessibleAction(*pane->personalityPicker()->button(1),
                                        QAccessibleActionInterface::pressAction());
    EXPECT_EQ(defaults.getString("personality"), "dramatic");
    testing_support::doAccessibleAction(*pane->trayStylePicker()->button(1),
                                        QAccessibleActionInterface::pressAction());
    EXPECT_EQ(defaults.getString("menuBarDisplay"), "faceAndCPU");

    // Counting starts only now, so the clicks on the options already chosen must add no write at
    // all.
    StoreWrites writes(settings);
    pane->personalityPicker()->button(1)->click();
    pane->trayStylePicker()->button(1)->click();
    EXPECT_EQ(writes.count(), 0) << writes.keys();
    EXPECT_EQ(pane->personalityPicker()->currentIndex(), 1);
}

// Showing what is stored writes nothing back: not when the pane is made, nor when the login item and the
// server are read afresh, nor when a value changes elsewhere (that change is the one write).
TEST_F(GeneralPaneTest, ShowingTheStoredValuesWritesNothing) {
    // Writes five store keys and sets what the desktop holds for the login item, which is not a
    // store write.
    const auto store = [this](bool on, Personality personality, MenuBarDisplay display) {
        settings.setMenuBarMonochrome(on);
        settings.setSoundsEnabled(on);
        settings.setNotificationsEnabled(on);
        settings.setPersonality(personality);
        settings.setMenuBarDisplay(display);
        loginItem.setHeld(on);
    };
    store(true, Personality::gremlin, MenuBarDisplay::cpu);
    // Counting starts after the first store call, so up to the second one every counted write
    // would come from the pane.
    StoreWrites writes(settings);
    make();
    // refresh() re-reads the login item and asks the server; answering true matches the stored
    // wish, so nothing needs writing.
    bindings->refresh();
    notifier.answer(true);
    EXPECT_EQ(writes.count(), 0) << writes.keys();
    EXPECT_EQ(loginItem.writes, 0);
    EXPECT_TRUE(pane->monochromeSwitch()->isChecked());
    EXPECT_TRUE(pane->loginSwitch()->isChecked());
    EXPECT_EQ(pane->personalityPicker()->currentIndex(), 3);

    // The second call changes all five keys once each: exactly 5 writes means the pane echoed none
    // of them back, and setHeld never reaches setEnabled, so loginItem.writes stays 0.
    store(false, Personality::mild, MenuBarDisplay::face);
    bindings->refresh();
    EXPECT_EQ(writes.count(), 5) << writes.keys();
    EXPECT_EQ(loginItem.writes, 0);
    EXPECT_FALSE(pane->monochromeSwitch()->isChecked());
    EXPECT_FALSE(pane->soundSwitch()->isChecked());
    EXPECT_FALSE(pane->notificationsSwitch()->isChecked());
    EXPECT_FALSE(pane->loginSwitch()->isChecked());
    EXPECT_EQ(pane->personalityPicker()->currentIndex(), 0);
    EXPECT_EQ(pane->trayStylePicker()->currentIndex(), 0);
}

// Linux has no update framework to switch and no notch to hide behind: neither is offered; where
// updates come from is said instead.
TEST_F(GeneralPaneTest, NoUpdateSwitchAndNoNotch) {
    make();
    // Gathers the text of every button and label, so the notch check covers both.
    QStringList texts;
    for (const QAbstractButton* button : pane->findChildren<QAbstractButton*>()) {
        EXPECT_FALSE(button->text().contains(QStringLiteral("update"), Qt::CaseInsensitive))
            << button->text().toStdString();
        texts << button->text();
    }
    for (const QLabel* label : pane->findChildren<QLabel*>()) {
        texts << label->text();
    }
    // The pane says where updates come from instead of offering a switch.
    EXPECT_TRUE(texts.contains(QStringLiteral("Updates come from your package manager.")));
    for (const QString& text : texts) {
        EXPECT_FALSE(text.contains(QStringLiteral("notch"), Qt::CaseInsensitive)) << text.toStdString();
    }
}

TEST_F(GeneralPaneTest, StatsButtonsOpenHistoryAndOnlyAskAboutTheReset) {
    make();
    // One click each; the counts show the pane calls its callbacks and, for reset, asks rather
    // than resets.
    pane->historyButton()->click();
    pane->resetButton()->click();
    EXPECT_EQ(historyOpened, 1);
    EXPECT_EQ(resetAsked, 1);
}

// The privacy lines of the General pane and of the first run carry the same lock: the icon theme's where
// it has one, the application's own where it lacks the name, so a lock shows under every theme.
TEST_F(GeneralPaneTest, ThePrivacyLinesShowALockUnderEveryIconTheme) {
    // The icon search paths and theme name are process-wide, so they are saved here and put back
    // at the end.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QTemporaryDir icons;
    ASSERT_TRUE(icons.isValid());
    const QDir root(icons.path());
    // Two minimal themes with one fixed 16x16 status directory; only "withlock" gets a lock image
    // below.
    for (const QString& theme : {QStringLiteral("withlock"), QStringLiteral("without")}) {
        ASSERT_TRUE(root.mkpath(theme + QStringLiteral("/16x16/status")));
        QFile index(root.filePath(theme + QStringLiteral("/index.theme")));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=" + theme.toUtf8() +
                    "\nDirectories=16x16/status\n\n[16x16/status]\nSize=16\nType=Fixed\n");
    }
    // The theme's lock is a red square, which the application's own never is.
    QImage themedLock(16, 16, QImage::Format_ARGB32);
    // Pure red, so each pixel of the theme's lock can be told from the application's own.
    themedLock.fill(Qt::red);
    ASSERT_TRUE(themedLock.save(root.filePath(QStringLiteral("withlock/16x16/status/security-high.png"))));
    // Limits theme lookup to the temporary folder, so only these two themes can be found.
    QIcon::setThemeSearchPaths({icons.path()});

    // inked counts pixels with any alpha; red counts those that are also strongly red.
    struct Ink {
        int inked = 0;
        int red = 0;
    };
    // The lock alone, on nothing: what it draws itself.
    const auto ink = [](const QWidget& window) {
        // The lock is found by object name in the given window.
        const auto* lock = window.findChild<const QWidget*>(QStringLiteral("privacyLock"));
        EXPECT_TRUE(lock);
        Ink found;
        if (!lock) {
            return found;
        }
        EXPECT_GE(lock->width(), 10);
        QImage image(lock->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Rendered onto a transparent image with DrawChildren but without DrawWindowBackground, so
        // only what the lock draws itself has alpha; render() is non-const, hence the cast.
        const_cast<QWidget*>(lock)->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                found.inked += qAlpha(pixel) > 0 ? 1 : 0;
                // Red means red above 200 and green below 50, which the themed square meets and
                // the application's icon must not.
                found.red += qAlpha(pixel) > 0 && qRed(pixel) > 200 && qGreen(pixel) < 50 ? 1 : 0;
            }
        }
        return found;
    };
    // The first-run view needs a calendar and a start date; both are fixed so the run does not
    // depend on the clock.
    const Calendar berlin("Europe/Berlin");
    struct Row {
        const char* name;
        const char* theme;
        bool themed;
    };
    // Three themes: one with the lock, one without the icon name, and a theme name with no folder
    // at all.
    for (const Row& row :
         {Row{"the theme's lock", "withlock", true}, Row{"the theme lacks the name", "without", false},
          Row{"no such theme", "nowhere", false}}) {
        SCOPED_TRACE(row.name);
        QIcon::setThemeName(QString::fromLatin1(row.theme));
        make();
        FirstRunView firstRun(
            {}, berlin.date(2026, 3, 5, 9), berlin, [](bool, bool) {}, [] {});
        firstRun.show();
        // The same check runs on the General pane and on the first-run view.
        for (const QWidget* window :
             {static_cast<const QWidget*>(pane.get()), static_cast<const QWidget*>(&firstRun)}) {
            const Ink found = ink(*window);
            // More than 20 inked pixels shows that some lock was drawn at all.
            EXPECT_GT(found.inked, 20) << found.inked;
            // Themed: every inked pixel is red, so the theme's icon was used; otherwise none is,
            // so the fallback was.
            if (row.themed) {
                EXPECT_EQ(found.red, found.inked);
            } else {
                EXPECT_EQ(found.red, 0);
            }
        }
    }
    // Puts back the values saved at the start so later tests see the theme they started with.
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(themeName);
}

} // namespace
} // namespace halvrick
