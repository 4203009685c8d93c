#include "ShellTestSupport.h"

#include "menubar/PopupPanel.h"
#include "menubar/TraylessWindow.h"

#include <QCoreApplication>
#include <QLayout>

namespace halvrick::shelltest {
namespace {

// The rules of the window over a panel of their own, its content a block of a set size.
class TraylessWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        content = new QWidget;
        content->setFixedSize(200, 100);
        panel.setContent(content);
        window = std::make_unique<TraylessWindow>(panel, *model);
        QObject::connect(&panel, &PopupPanel::closed, [this] { ++closings; });
    }
    void TearDown() override {
        window.reset();
        panel.hide();
    }

    PopupPanel panel{PopupPanel::Kind::popover};
    QWidget* content = nullptr;
    std::unique_ptr<TraylessWindow> window;
    int closings = 0;
};

// Minimised, the window keeps its size however its content changes (Qt on X11 brings a minimised window
// back as its size changes), and fits its content again once it is back. Coming back reports no closing and
// takes the keyboard only when the person asked for the window.
TEST_F(TraylessWindowTest, MinimisedItKeepsItsSizeUntilItComesBack) {
    window->takeOver();
    ASSERT_TRUE(window->isHome());
    EXPECT_EQ(panel.kind(), PopupPanel::Kind::window);
    panel.show();
    QCoreApplication::processEvents();
    const QSize shown = panel.size();
    // The panel's frame takes a pixel on either side.
    ASSERT_EQ(shown, QSize(202, 102));

    panel.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isMinimised());
    content->setFixedSize(200, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.size(), shown);

    window->bringBack(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(panel.isMinimized());
    EXPECT_FALSE(window->isMinimised());
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(panel.size(), QSize(202, 302)) << "it fits its content again";
    EXPECT_EQ(closings, 0);

    panel.showMinimized();
    QCoreApplication::processEvents();
    window->bringBack(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel.isMinimized());
    EXPECT_FALSE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(closings, 0);
}

// Closed while minimised (from a task bar), the window opens again as a window on show, not minimised.
TEST_F(TraylessWindowTest, ClosedWhileMinimisedItOpensOnShow) {
    window->takeOver();
    panel.show();
    panel.showMinimized();
    QCoreApplication::processEvents();
    panel.hide();
    EXPECT_EQ(closings, 1);
    panel.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel.isMinimized());
    EXPECT_FALSE(window->isMinimised());
    EXPECT_EQ(panel.layout()->sizeConstraint(), QLayout::SetFixedSize);
}

// A tray comes: the window closes, reporting so, and the panel is the popover, whose size follows its content;
// when the tray goes, the panel is the window again.
TEST_F(TraylessWindowTest, ItGivesWayToATrayAndTakesOverWhenTheTrayGoes) {
    window->takeOver();
    panel.show();
    panel.showMinimized();
    QCoreApplication::processEvents();
    window->giveWay();
    EXPECT_FALSE(window->isHome());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(panel.kind(), PopupPanel::Kind::popover);
    EXPECT_FALSE(panel.isMinimized());
    EXPECT_EQ(panel.layout()->sizeConstraint(), QLayout::SetFixedSize);

    window->takeOver();
    EXPECT_TRUE(window->isHome());
    EXPECT_EQ(panel.kind(), PopupPanel::Kind::window);
    EXPECT_FALSE(panel.isVisible()) << "it opens when the status item opens it";
}

} // namespace
} // namespace halvrick::shelltest
