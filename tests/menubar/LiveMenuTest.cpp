/*
 * Exercises LiveMenu, a QMenu that builds its QActions from a list of MenuRow values passed to
 * setRows and finds them again through action(command) or action(command, state). The first test
 * shows that setRows keeps the same QAction objects when only checked or enabled flags change, and
 * rebuilds them when a row is added. A rebuild takes the old actions out of the menu at once but
 * frees them only through deferred deletion. The other tests check that triggers from the top
 * level and from submenus reach onTrigger, that exclusive rows share an action group, that an
 * accessible press closes the open menus, and that an ampersand in a title is not taken as an
 * access key.
 */
#include "MenuTestSupport.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QActionGroup>
#include <QKeySequence>
#include <QPointer>

namespace halvrick::menutest {
namespace {

using Command = MenuRow::Command;

// Returns four top-level rows: a Debug item whose submenu holds two exclusive toggles, then a
// separator, History and Vitals. A fifth row, Quit, is added when withQuit is set. Two calls with
// the same withQuit give the same shape and differ only in Vitals' enabled flag.
std::vector<MenuRow> sample(bool vitalsEnabled, bool withQuit) {
    // Automatic starts checked and Force Meltdown unchecked, so a later list can move the radio
    // choice from one to the other.
    MenuRow automatic = MenuRow::toggle(Command::clearForcedState, "Automatic (real load)", true);
    automatic.exclusive = true;
    MenuRow meltdown = MenuRow::toggle(Command::forceState, "Force Meltdown", false);
    meltdown.exclusive = true;
    // The heat state, together with the command, is what tells this row apart in
    // action(Command::forceState, HeatState::meltdown).
    meltdown.state = HeatState::meltdown;
    MenuRow debug = MenuRow::item(Command::debugMenu, "Debug");
    debug.submenu = {automatic, meltdown};
    std::vector<MenuRow> rows{debug, MenuRow::separator(),
                              MenuRow::item(Command::history, "History & Trends…"),
                              MenuRow::item(Command::vitals, "Vitals…", vitalsEnabled)};
    if (withQuit) {
        rows.push_back(MenuRow::item(Command::quit, "Quit Halvrick"));
    }
    return rows;
}

TEST(LiveMenuTest, StatesChangeInPlaceAndNewItemsRebuild) {
    // Every test that creates widgets needs the shared test QApplication, so it stops here if that
    // is not ready.
    ASSERT_TRUE(qtTestAppReady());
    LiveMenu menu;
    menu.setRows(sample(true, false));
    // QPointer turns null when its action is destroyed, which lets the end of the test see whether
    // the old objects were freed.
    QPointer<QAction> vitals = menu.action(Command::vitals);
    QPointer<QAction> meltdown = menu.action(Command::forceState, HeatState::meltdown);
    ASSERT_TRUE(vitals && meltdown);
    EXPECT_TRUE(vitals->isEnabled());
    // Four actions: Debug, the separator (QMenu keeps separators as actions too), History and
    // Vitals.
    EXPECT_EQ(menu.actions().size(), 4);

    std::vector<MenuRow> ticked = sample(false, false);
    // Index 0 is the Debug row, and its submenu entries 0 and 1 are Automatic and Force Meltdown,
    // so these two lines move the radio choice to Meltdown.
    ticked[0].submenu[0].checked = false;
    ticked[0].submenu[1].checked = true;
    menu.setRows(ticked);
    // The list has the same shape and changes only flags, so the existing actions must be updated
    // in place rather than replaced.
    EXPECT_EQ(menu.action(Command::vitals), vitals.data());
    EXPECT_EQ(menu.action(Command::forceState, HeatState::meltdown), meltdown.data());
    EXPECT_FALSE(vitals->isEnabled());
    EXPECT_TRUE(meltdown->isChecked());
    EXPECT_FALSE(menu.action(Command::clearForcedState)->isChecked());

    // Adding Quit changes the shape of the list, which forces a rebuild with five actions.
    menu.setRows(sample(true, true));
    ASSERT_EQ(menu.actions().size(), 5);
    EXPECT_NE(menu.action(Command::vitals), vitals.data());
    EXPECT_EQ(menu.actions()[4], menu.action(Command::quit)) << "the old items left the menu at once";
    // The replaced actions are freed with deferred deletion, so the QPointers turn null only after
    // DeferredDelete events are delivered. The submenu's Meltdown action goes with them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(vitals);
    EXPECT_FALSE(meltdown);
}

TEST(LiveMenuTest, ChoicesReachTheHostFromSubmenusToo) {
    ASSERT_TRUE(qtTestAppReady());
    LiveMenu menu;
    std::vector<MenuRow> chosen;
    // The callback receives the whole MenuRow, so the heat state of a submenu item reaches the
    // host together with its command.
    menu.onTrigger = [&](const MenuRow& r) { chosen.push_back(r); };
    menu.setRows(sample(true, false));
    // Meltdown sits inside the Debug submenu, while History is at the top level. Both must reach
    // the same onTrigger.
    menu.action(Command::forceState, HeatState::meltdown)->trigger();
    menu.action(Command::history)->trigger();
    ASSERT_EQ(chosen.size(), 2U);
    EXPECT_EQ(chosen[0].state, HeatState::meltdown);
    EXPECT_EQ(chosen[1].command, Command::history);

    // The radio items form one exclusive group, the plain items none.
    QAction* meltdown = menu.action(Command::forceState, HeatState::meltdown);
    // Rows marked exclusive share one QActionGroup. Plain items get no group.
    ASSERT_NE(meltdown->actionGroup(), nullptr);
    EXPECT_EQ(meltdown->actionGroup(), menu.action(Command::clearForcedState)->actionGroup());
    EXPECT_EQ(menu.action(Command::history)->actionGroup(), nullptr);
}

// A screen reader's or a switch's press on an item acts without closing anything: the menus stayed open
// over the window the item opened.
TEST(LiveMenuTest, AnItemPressedByItsAccessibleActionClosesTheOpenMenus) {
    ASSERT_TRUE(qtTestAppReady());
    LiveMenu menu;
    std::vector<MenuRow> chosen;
    menu.onTrigger = [&](const MenuRow& r) { chosen.push_back(r); };
    menu.setRows(sample(true, false));
    QMenu* debug = menu.action(Command::debugMenu)->menu();
    ASSERT_NE(debug, nullptr);
    // Both the menu and its submenu are opened, so the test can check that one accessible press
    // closes both.
    menu.popup(QPoint(100, 100));
    debug->popup(QPoint(300, 100));
    QCoreApplication::processEvents();
    ASSERT_TRUE(menu.isVisible() && debug->isVisible());

    // The submenu's children are searched by accessible name, so the test does not depend on their
    // order.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(debug);
    ASSERT_NE(face, nullptr);
    QAccessibleInterface* meltdown = nullptr;
    for (int i = 0; i < face->childCount(); ++i) {
        if (face->child(i)->text(QAccessible::Name) == QStringLiteral("Force Meltdown")) {
            meltdown = face->child(i);
        }
    }
    ASSERT_NE(meltdown, nullptr);
    ASSERT_NE(meltdown->actionInterface(), nullptr);
    // The press goes through QAccessibleActionInterface, not a mouse event, the way a screen
    // reader or switch would press the item.
    meltdown->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Processing events lets the press and the menu closing take effect before the checks.
    QCoreApplication::processEvents();
    ASSERT_EQ(chosen.size(), 1U);
    EXPECT_EQ(chosen[0].state, HeatState::meltdown);
    EXPECT_FALSE(debug->isVisible());
    EXPECT_FALSE(menu.isVisible());
}

TEST(LiveMenuTest, AnAmpersandIsShownNotTakenAsAnAccessKey) {
    ASSERT_TRUE(qtTestAppReady());
    LiveMenu menu;
    menu.setRows(sample(true, false));
    // Qt takes the character after a lone "&" as the access key. The shown text must yield none,
    // even though the title contains " & ".
    EXPECT_TRUE(QKeySequence::mnemonic(menu.action(Command::history)->text()).isEmpty());
    // As a control, the raw title does yield an access key, because its "&" is followed by a
    // space.
    EXPECT_FALSE(QKeySequence::mnemonic(QStringLiteral("History & Trends…")).isEmpty())
        << "as it would be, taken as it stands";
}

} // namespace
} // namespace halvrick::menutest
