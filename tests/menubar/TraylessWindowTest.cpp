#include "FakeScheduler.h"
#include "ShellTestSupport.h"

#include "core/HeatState.h"
#include "menubar/PopupPanel.h"
#include "menubar/TraylessWindow.h"

#include "model/Copy.h"
#include "ui/WindowKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>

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
        window = std::make_unique<TraylessWindow>(
            panel, TraylessWindow::Hooks{.watched = {}, .quit = [this] { ++quits; }, .screens = {}});
        QObject::connect(&panel, &PopupPanel::closed, [this] { ++closings; });
    }
    void TearDown() override {
        window.reset();
        panel.hide();
    }

    // The note a closed window leaves on show, if any.
    static QMessageBox* note() {
        QCoreApplication::processEvents();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                return box;
            }
        }
        return nullptr;
    }
    static QString text(std::string_view copy) {
        return QString::fromUtf8(copy.data(), static_cast<qsizetype>(copy.size()));
    }

    PopupPanel panel{PopupPanel::Kind::popover};
    QWidget* content = nullptr;
    std::unique_ptr<TraylessWindow> window;
    int closings = 0;
    int quits = 0;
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
    EXPECT_EQ(note(), nullptr) << "hidden by the program, it says nothing";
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
    EXPECT_EQ(note(), nullptr);
    EXPECT_EQ(panel.kind(), PopupPanel::Kind::popover);
    EXPECT_FALSE(panel.isMinimized());
    EXPECT_EQ(panel.layout()->sizeConstraint(), QLayout::SetFixedSize);

    window->takeOver();
    EXPECT_TRUE(window->isHome());
    EXPECT_EQ(panel.kind(), PopupPanel::Kind::window);
    EXPECT_FALSE(panel.isVisible()) << "it opens when the status item opens it";
}

// Closed by the person, the window says where the program went, how to open it sooner and how to quit; the note
// goes as the window comes back, and a later close in the same run says nothing.
TEST_F(TraylessWindowTest, ClosedByThePersonItSaysOnceWhereTheProgramWent) {
    window->takeOver();
    panel.show();
    ASSERT_TRUE(panel.close());
    QMessageBox* const said = note();
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->text(), text(Copy::windowClosedTitle));
    EXPECT_EQ(said->informativeText(), text(Copy::windowClosedNote));
    QStringList answers;
    for (QAbstractButton* button : said->buttons()) {
        answers << button->text().remove(QLatin1Char('&'));
    }
    EXPECT_TRUE(answers.contains(text(Copy::quitHalvrick))) << answers.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(static_cast<QAbstractButton*>(said->defaultButton()), said->escapeButton())
        << "Return and Escape leave it running";
    EXPECT_NE(said->defaultButton()->text().remove(QLatin1Char('&')), text(Copy::quitHalvrick));
    EXPECT_TRUE(WindowKeys::covers(*said->defaultButton())) << "a held Return presses it once";

    panel.show();
    EXPECT_EQ(note(), nullptr) << "the note goes as the window comes back";
    ASSERT_TRUE(panel.close());
    EXPECT_EQ(note(), nullptr) << "said once a run";
    EXPECT_EQ(quits, 0);
}

// "Quit Halvrick" in the note quits.
TEST_F(TraylessWindowTest, ItsNoteQuits) {
    window->takeOver();
    panel.show();
    ASSERT_TRUE(panel.close());
    QMessageBox* const said = note();
    ASSERT_NE(said, nullptr);
    for (QAbstractButton* button : said->buttons()) {
        if (button->text().remove(QLatin1Char('&')) == text(Copy::quitHalvrick)) {
            button->click();
        }
    }
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(note(), nullptr);
}

// The status item over a tray that has not taken the icon, on a clock of the test's.
class TrayTakingTest : public ShellTest {
protected:
    void makeControllerOverAnUntakenTray() {
        StatusItemController::Desktop desktop = fakeDesktop(true);
        tray->taken = false;
        auto fake = std::make_unique<FakeScheduler>();
        scheduler = fake.get();
        desktop.scheduler = std::move(fake);
        controller = std::make_unique<StatusItemController>(*model, StatusItemController::Windows{},
                                                            std::move(desktop));
    }
    void openedQuietlyAsTheWindow() {
        EXPECT_TRUE(controller->isPopoverShown());
        EXPECT_FALSE(controller->popoverPanel().windowFlags().testFlag(Qt::Popup));
        EXPECT_TRUE(controller->popoverPanel().testAttribute(Qt::WA_ShowWithoutActivating));
    }
    void gaveWayToThePopover() {
        EXPECT_TRUE(controller->hasTray());
        EXPECT_FALSE(controller->isPopoverShown());
        EXPECT_TRUE(controller->popoverPanel().windowFlags().testFlag(Qt::Popup));
        EXPECT_TRUE(frameTimer->isActive()) << "the icon's loop runs once it is seen";
    }

    FakeScheduler* scheduler = nullptr;
};

// A tray found at the start is handed the icon and counts once it takes it. One that has not within a few
// seconds leaves the program as if there were none: the window opens, without the keyboard, and stays until
// the tray takes the icon. So does a tray that comes in place of one that held the icon.
TEST_F(TrayTakingTest, ATrayAtTheStartCountsOnceItTakesTheIcon) {
    model->setForcedState(HeatState::meltdown);
    makeControllerOverAnUntakenTray();
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller->foundTray());
    EXPECT_FALSE(controller->hasTray());
    EXPECT_GE(tray->iconsSet, 1) << "the icon is handed over for the tray to take";
    EXPECT_FALSE(frameTimer->isActive()) << "nobody sees it move yet";
    EXPECT_FALSE(controller->popoverPanel().isVisible()) << "a tray takes the icon within moments";

    scheduler->advance(std::chrono::duration<double>(StatusItemController::trayTakingBound).count());
    openedQuietlyAsTheWindow();
    EXPECT_FALSE(controller->showsBubbles());

    tray->takes();
    gaveWayToThePopover();

    // One in its place that does not take the icon leaves the program as if there were none.
    controller->showPopover();
    ASSERT_NE(trayWatch->trayComes(false), nullptr);
    EXPECT_TRUE(controller->isPopoverShown()) << "the popover stays a moment";
    scheduler->advance(std::chrono::duration<double>(StatusItemController::trayTakingBound).count());
    openedQuietlyAsTheWindow();
}

// A tray that comes later, or in place of one that went, leaves the window until it takes the icon; one that
// goes without having taken it leaves the window as it is.
TEST_F(TrayTakingTest, ATrayThatHasNotTakenTheIconLeavesTheWindow) {
    model->setForcedState(HeatState::meltdown);
    makeController(false);
    ASSERT_TRUE(controller->isPopoverShown());
    int closings = 0;
    QObject::connect(&controller->popoverPanel(), &PopupPanel::closed, [&closings] { ++closings; });

    FakeTray* came = trayWatch->trayComes(false);
    ASSERT_NE(came, nullptr);
    EXPECT_GE(came->iconsSet, 1);
    openedQuietlyAsTheWindow();
    ASSERT_TRUE(trayWatch->trayGoes());
    openedQuietlyAsTheWindow();
    EXPECT_EQ(closings, 0) << "the window did not close and open again";

    came = trayWatch->trayComes(false);
    ASSERT_NE(came, nullptr);
    openedQuietlyAsTheWindow();
    came->takes();
    gaveWayToThePopover();
    EXPECT_EQ(came->menu, &controller->statusMenu());
}

} // namespace
} // namespace halvrick::shelltest
