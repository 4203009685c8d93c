/*
 * Checks the General pane and the first-run window when the login item reports it is unavailable:
 * the login choice is disabled, the reason from Copy::loginItemUnavailable shows once and becomes
 * the switch's accessible description, and no input reaches setEnabled. SetUp marks the fake
 * unavailable after the base setup; makePane and showFirstRun build each window over the same
 * fakes. The bindings are kept in the fixture so a test can make the item available again and call
 * refresh().
 */
#include "model/Copy.h"
#include "settings/FirstRunView.h"
#include "settings/FirstRunWindowController.h"
#include "settings/GeneralPane.h"
#include "settings/SettingsBindings.h"

#include "SettingsTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace halvrick {
namespace {

// Built from the pointer and the size, so the QString holds exactly that many UTF-8 bytes with no
// reliance on a terminator.
const QString reason = QString::fromUtf8(Copy::loginItemUnavailable.data(),
                                         static_cast<qsizetype>(Copy::loginItemUnavailable.size()));

// The labels of `window` that show the reason, on screen.
int reasonsShown(const QWidget& window) {
    int shown = 0;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        // isVisible() also needs the window on screen, which is why both helpers show their
        // windows.
        shown += label->text() == reason && label->isVisible() ? 1 : 0;
    }
    return shown;
}

// Without a configuration folder there is nowhere to put the login entry: the choice is unavailable in
// both windows, says why in one line, and nothing asks the login item to write.
class LoginUnavailableTest : public testing_support::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // After the base SetUp, so every window in these tests starts without a place for the
        // login entry.
        loginItem.available = false;
    }

    std::unique_ptr<GeneralPane> makePane(AppIdentity identity = AppIdentity()) {
        // The bindings stay in the fixture so refresh() can re-read availability later in the
        // test.
        bindings = std::make_unique<SettingsBindings>(settings, notifier, loginItem, std::move(identity));
        auto pane = std::make_unique<GeneralPane>(*bindings, [] {}, [] {});
        pane->show();
        return pane;
    }

    void showFirstRun(AppIdentity identity = AppIdentity()) {
        const Calendar utc("UTC");
        // The wall clock is fixed in UTC, so the first-run window does not depend on the test
        // machine's clock or zone.
        firstRun->show({settings, notifier, loginItem, std::move(identity),
                        WallClock{[utc] { return utc.date(2026, 3, 5, 9); }, [utc] { return utc; }}},
                       [] {});
        // ASSERT inside a void helper only leaves the helper; the callers go on using view().
        ASSERT_NE(firstRun->view(), nullptr);
        firstRun->view()->window()->show();
    }

    std::unique_ptr<SettingsBindings> bindings;
    std::unique_ptr<FirstRunWindowController> firstRun = std::make_unique<FirstRunWindowController>();
};

TEST_F(LoginUnavailableTest, TheSettingsSwitchIsDisabledWithItsReason) {
    const auto pane = makePane();
    QCheckBox& login = *pane->loginSwitch();
    EXPECT_FALSE(login.isEnabled());
    EXPECT_FALSE(pane->loginUnavailableCaption()->isHidden());
    EXPECT_EQ(pane->loginUnavailableCaption()->text(), reason);
    EXPECT_EQ(reasonsShown(*pane), 1);
    EXPECT_EQ(login.accessibleDescription(), reason) << "a screen reader hears why";

    // Space and a click both reach a disabled switch; writes must stay 0 for both.
    login.setFocus();
    QTest::keyClick(&login, Qt::Key_Space);
    login.click();
    EXPECT_EQ(loginItem.writes, 0);

    // The folder came back (the window is read afresh when it comes on screen).
    loginItem.available = true;
    // refresh() re-reads isAvailable(), which enables the switch and clears caption and
    // description.
    bindings->refresh();
    EXPECT_TRUE(login.isEnabled());
    EXPECT_TRUE(pane->loginUnavailableCaption()->isHidden());
    EXPECT_TRUE(login.accessibleDescription().isEmpty());
}

// One reason at a time: without the packaged app the development note says it all.
TEST_F(LoginUnavailableTest, TheDevelopmentNoteStandsAlone) {
    // Without an identifier the switch is disabled for that reason alone, so the unavailable
    // caption stays hidden.
    const auto pane = makePane(AppIdentity::withoutIdentifier());
    EXPECT_FALSE(pane->loginSwitch()->isEnabled());
    EXPECT_TRUE(pane->loginUnavailableCaption()->isHidden());
    EXPECT_EQ(reasonsShown(*pane), 0);

    showFirstRun(AppIdentity::withoutIdentifier());
    EXPECT_EQ(reasonsShown(*firstRun->view()), 0);
}

TEST_F(LoginUnavailableTest, TheFirstRunChoiceIsDisabledWithItsReasonAndLetsGoWritesNothing) {
    showFirstRun();
    FirstRunView& view = *firstRun->view();
    EXPECT_FALSE(view.openAtLogin().isEnabled());
    EXPECT_FALSE(view.openAtLogin().isChecked());
    EXPECT_TRUE(view.notify().isEnabled()) << "only the login choice is unavailable";
    EXPECT_EQ(reasonsShown(view), 1);
    EXPECT_EQ(view.openAtLogin().accessibleDescription(), reason);

    // Going on completes the first run and marks it in the store, with no write to the login item.
    view.goButton().click();
    EXPECT_EQ(loginItem.writes, 0);
    EXPECT_TRUE(SettingsStore(defaults).hasCompletedFirstRun());
}

TEST_F(LoginUnavailableTest, WithAFolderNoReasonIsShown) {
    // Set before either window is built, so both read an available item.
    loginItem.available = true;
    const auto pane = makePane();
    EXPECT_TRUE(pane->loginSwitch()->isEnabled());
    EXPECT_EQ(reasonsShown(*pane), 0);
    showFirstRun();
    EXPECT_TRUE(firstRun->view()->openAtLogin().isEnabled());
    EXPECT_EQ(reasonsShown(*firstRun->view()), 0);
}

} // namespace
} // namespace halvrick
