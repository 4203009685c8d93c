/*
 * Tests the popover footer and its "More" menu. moreMenuRows turns a MenuSnapshot and two flags,
 * one for the debug entries and one for an update source, into the ordered rows. PopoverFooter
 * shows those rows in a LiveMenu and sends each choice to a PopoverActions callback or to the
 * model. The fixture builds footers that count every callback and feeds the model process samples
 * that set the app's own CPU share. The tests check the order of the rows, when Cool down is
 * greyed, the own-share label, the debug submenu, the accessible actions of More, and renders of
 * the footer and its menus.
 */
#include "menubar/PopoverFooter.h"
#include "menubar/PopoverView.h"

#include "MenuTestSupport.h"
#include "menubar/PopupPanel.h"

#include <QAccessible>
#include <QLabel>
#include <QLayout>
#include <QTimer>
#include <QToolButton>
#include <map>
#include <memory>

namespace halvrick::menutest {
namespace {

using Command = MenuRow::Command;

TEST(MoreMenuRowsTest, TheMenuInOrderWithAndWithoutDebug) {
    // "—" is the title of a separator row.
    const std::vector<std::string> plain{
        "Roast card…",        "History & Trends…", "Vitals…", "Cool down (1 min)", "Zurez Erazuri", "—",
        "Check for Updates…", "Settings…",         "—",       "Quit Halvrick",
    };
    // The arguments are an empty snapshot, no debug entries, and an update source present.
    EXPECT_EQ(titles(moreMenuRows({}, false, true)), plain);
    // Without an update source there is nothing to check.
    std::vector<std::string> noUpdates = plain;
    std::erase(noUpdates, "Check for Updates…");
    EXPECT_EQ(titles(moreMenuRows({}, false, false)), noUpdates);

    std::vector<std::string> withDebug = plain;
    std::vector<std::string> debug{"Debug"};
    // The debug submenu's children show in titles() indented by two spaces. After DebugMenuItems'
    // popover rows come a separator and two popover-only entries.
    for (const std::string& title : titles(DebugMenuItems::rows({}, DebugMenuItems::Host::popover))) {
        debug.push_back("  " + title);
    }
    debug.insert(debug.end(), {"  —", "  Wrapped with sample data", "  Artwork Lab"});
    // Index 8 is just after "Settings…", which is at index 7 counting from 0. The Debug block goes
    // there, before the final separator and Quit.
    withDebug.insert(withDebug.begin() + 8, debug.begin(), debug.end());
    EXPECT_EQ(titles(moreMenuRows({}, true, true)), withDebug);
}

TEST(MoreMenuRowsTest, CoolDownGreyedOnlyWhileRestingOrCoolingDown) {
    // Every rest phase is tried with and without a cool-down. Cool down is enabled only when the
    // phase is not resting and no cool-down is running.
    for (const RestPhase phase : allRestPhases) {
        for (const bool coolDown : {false, true}) {
            MenuSnapshot snapshot;
            snapshot.restPhase = phase;
            snapshot.coolDown = coolDown;
            EXPECT_EQ(row(moreMenuRows(snapshot, false, true), "Cool down (1 min)").enabled,
                      phase != RestPhase::resting && !coolDown)
                << toString(phase) << (coolDown ? " with a cool-down" : "");
        }
    }
}

class PopoverFooterTest : public MenuTest {
protected:
    void makeFooter(bool showsDebug) {
        PopoverActions actions;
        actions.openSettings = [this] { ++opened["settings"]; };
        actions.openWrapped = [this] { ++opened["wrapped"]; };
        actions.openSampleWrapped = [this] { ++opened["sample wrapped"]; };
        actions.openArtworkLab = [this] { ++opened["artwork lab"]; };
        actions.openHistory = [this] { ++opened["history"]; };
        actions.openVitals = [this] { ++opened["vitals"]; };
        actions.openRoast = [this] { ++opened["roast"]; };
        // Assigning here frees any footer built earlier, so a test can call makeFooter a second
        // time.
        footer = std::make_unique<PopoverFooter>(*model, std::move(actions), showsDebug);
        // Shown offscreen: the footer follows the model only while its window is shown.
        footer->setAttribute(Qt::WA_DontShowOnScreen);
        footer->show();
    }

    // The own process used `share` of the whole machine over a two-second sample.
    void ownShare(double share) {
        ProcessSampler::Sample sample = fakes::processSample(world.now, 2, {});
        // A two-second sample on coreCount cores holds 2 × coreCount CPU seconds. For example, a
        // share of 0.25 on 8 cores gives 4 s.
        sample.ownCPUSeconds = share * 2 * world.coreCount;
        model->ingestProcesses(sample);
    }

    std::unique_ptr<PopoverFooter> footer;
    std::map<std::string, int> opened;
};

TEST_F(PopoverFooterTest, TheOwnShareInThePeasVoice) {
    makeFooter(false);
    // With no sample yet, the share shows as 0.0%.
    EXPECT_EQ(footer->ownShareLabel().text(), QStringLiteral("Me: 0.0%. I'm not the problem."));
    const std::pair<double, const char*> cases[] = {
        {0.031, "Me: 3.1%. I'm not the problem."},
        {0.25, "Me: 25%. I'm not the problem."},
    };
    for (const auto& [share, text] : cases) {
        ownShare(share);
        // The label updates only through events, so they are processed before reading it.
        QCoreApplication::processEvents();
        EXPECT_EQ(footer->ownShareLabel().text().toStdString(), text);
    }
}

TEST_F(PopoverFooterTest, TheDebugSubmenuFollowsSettingsWhenUnlocked) {
    makeFooter(false);
    EXPECT_EQ(footer->moreMenu().action(Command::debugMenu), nullptr);
    EXPECT_EQ(footer->moreMenu().action(Command::seedSampleWeek), nullptr);

    // Opening with true brings the Debug submenu in, placed directly after Settings. Opening with
    // false takes it out again.
    model->popoverWillOpen(true);
    QCoreApplication::processEvents();
    QAction* debug = footer->moreMenu().action(Command::debugMenu);
    ASSERT_NE(debug, nullptr);
    const QList<QAction*> items = footer->moreMenu().actions();
    EXPECT_EQ(items.indexOf(debug), items.indexOf(footer->moreMenu().action(Command::settings)) + 1);

    model->popoverWillOpen(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(footer->moreMenu().action(Command::debugMenu), nullptr);

    // A footer built with showsDebug = true keeps the submenu whatever the model says.
    makeFooter(true);
    EXPECT_NE(footer->moreMenu().action(Command::debugMenu), nullptr) << "shown whatever the model says";
}

TEST_F(PopoverFooterTest, ButtonsAndItemsReachTheirActions) {
    makeFooter(true);
    EXPECT_EQ(footer->settingsButton().toolTip(), QStringLiteral("Settings…"));
    EXPECT_EQ(footer->moreButton().accessibleName(), QStringLiteral("More"));
    EXPECT_EQ(footer->settingsButton().size(), QSize(28, 28));
    footer->settingsButton().click();
    EXPECT_EQ(opened, (std::map<std::string, int>{{"settings", 1}}));

    const std::pair<Command, const char*> cases[] = {
        {Command::roast, "roast"},
        {Command::history, "history"},
        {Command::vitals, "vitals"},
        {Command::wrapped, "wrapped"},
        {Command::settings, "settings"},
        {Command::sampleWrapped, "sample wrapped"},
        {Command::artworkLab, "artwork lab"},
    };
    // Each menu command must call its own callback exactly once and nothing else, which is why the
    // map is cleared and compared whole each time.
    for (const auto& [command, name] : cases) {
        opened.clear();
        footer->moreMenu().action(command)->trigger();
        EXPECT_EQ(opened, (std::map<std::string, int>{{name, 1}})) << name;
    }

    opened.clear();
    QAction* coolDown = footer->moreMenu().action(Command::coolDown);
    // Cool down goes to the model's rest controller instead of a callback, and its item is then
    // greyed.
    coolDown->trigger();
    EXPECT_TRUE(model->rest().coolDown());
    EXPECT_TRUE(opened.empty()) << "the popover is already open";
    EXPECT_FALSE(coolDown->isEnabled());

    footer->moreMenu().action(Command::oneMinuteInterval)->trigger();
    // The one-minute interval sets the debug rest interval to 60 s and becomes checked.
    EXPECT_EQ(model->rest().debugRestInterval(), 60.0);
    EXPECT_TRUE(footer->moreMenu().action(Command::oneMinuteInterval)->isChecked());

    footer->moreMenu().action(Command::pretendSamplerBroken)->trigger();
    EXPECT_TRUE(model->samplingFailed());
    EXPECT_TRUE(footer->moreMenu().action(Command::pretendSamplerBroken)->isChecked());
}

// Switch access and voice control open "More" through its accessible actions, and its items are then
// theirs to choose.
TEST_F(PopoverFooterTest, MoreOpensByItsAccessibleActions) {
    makeFooter(false);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&footer->moreButton());
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->actionInterface(), nullptr);
    LiveMenu& menu = footer->moreMenu();
    int shown = 0;
    // The handler waits one turn of the event loop with singleShot(0), so it runs after the menu
    // is shown. It counts that the menu was visible, chooses Vitals, and closes the menu, which
    // lets doAction return.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&] {
        QTimer::singleShot(0, &menu, [&] {
            shown += menu.isVisible() ? 1 : 0;
            menu.action(Command::vitals)->trigger();
            menu.close();
        });
    });
    // Both the press action and the show-menu action must open More, and an item chosen from it
    // must reach its callback.
    for (const QString& action :
         {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()}) {
        SCOPED_TRACE(action.toStdString());
        opened.clear();
        const int before = shown;
        face->actionInterface()->doAction(action);
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, before + 1);
        EXPECT_EQ(opened, (std::map<std::string, int>{{"vitals", 1}}));
    }
}

TEST_F(PopoverFooterTest, RendersInThePopoversWidth) {
    makeFooter(true);
    ownShare(0.031);
    // Gives the footer a share and an ignored name, so the rendered images show filled-in content.
    model->blame().setIgnoredNames({{"/x.desktop", "X"}});

    PopupPanel panel(false);
    auto* shown = new PopoverFooter(*model, PopoverActions{}, false);
    shown->setFixedWidth(PopoverView::width);
    panel.setContent(shown);
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.show();
    panel.layout()->activate();
    panel.adjustSize();
    // The image is twice the panel size, with a device pixel ratio of 2, so the render comes out
    // at double resolution.
    QImage image(panel.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    panel.render(&image);
    image.save(QCoreApplication::applicationDirPath() + "/menus-footer.png");
    // The footer's height is 44: the 28-pixel buttons plus 16 for its own margins.
    EXPECT_EQ(shown->height(), 28 + 16) << "the buttons and the footer's own margins";

    renderMenu(footer->moreMenu(), QStringLiteral("menus-more.png"));
    QAction* debug = footer->moreMenu().action(Command::debugMenu);
    ASSERT_NE(debug, nullptr);
    // Renders the Debug submenu as well. It exists because this footer was made with showsDebug =
    // true.
    renderMenu(*debug->menu(), QStringLiteral("menus-more-debug.png"));
}

} // namespace
} // namespace halvrick::menutest
