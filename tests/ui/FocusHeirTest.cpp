/*
 * Checks how the focus is passed on when the control holding it hides, is disabled or is deleted.
 * The first test drives the pure rule focusHeir over lists of yes-or-no facts. The others build a
 * real window and take a FocusHeir over a scope while the focus is inside it. They then change a
 * control, call settle (with or without counterparts) and read QApplication::focusWidget. tabStops
 * is checked to follow the layout's order, not the order the widgets were made in.
 */
#include "ui/FocusHeir.h"

#include "QtTestApp.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace halvrick {
namespace {

TEST(FocusHeirRule, ACounterpartKeepsTheFocusElseTheNearestBelowElseAbove) {
    using From = FocusHeirChoice::From;
    // Each list in the facts holds, nearest first, whether that candidate can take the focus. The
    // expected index is the position of the first that can in the list chosen, so below = {false,
    // false, true} gives {below, 2}.
    struct Case {
        const char* name;
        FocusHeirFacts facts;
        FocusHeirChoice choice;
    };
    const std::vector<Case> cases{
        {"the control still shows",
         {.focusStays = true, .counterparts = {true}, .below = {true}},
         {From::stay, 0}},
        {"the first counterpart that takes it",
         {.counterparts = {false, true, true}, .below = {true}, .above = {true}},
         {From::counterpart, 1}},
        {"no counterpart takes it: the nearest below that does",
         {.counterparts = {false}, .below = {false, false, true}, .above = {true}},
         {From::below, 2}},
        {"nothing below: the nearest above", {.below = {false}, .above = {false, true}}, {From::above, 1}},
        {"nothing takes it",
         {.counterparts = {false}, .below = {false}, .above = {false}},
         {From::nowhere, 0}},
        {"nothing around", {}, {From::nowhere, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(focusHeir(c.facts), c.choice);
    }
}

// Two rows of three named buttons in an active window, the focus on the top row's middle one.
class FocusHeirTest : public testing::Test {
protected:
    // gtest runs SetUp once per test, and the table test calls it again for each case, so buttons
    // is emptied and window replaced. Deleting the old window takes its buttons with it. Buttons
    // are pushed row by row, so index = row * 3 + column: buttons[1] is B01 and buttons[3] is B10.
    void SetUp() override {
        ASSERT_TRUE(qtTestAppReady());
        buttons.clear();
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        for (int row = 0; row < 2; ++row) {
            auto* line = new QHBoxLayout;
            for (int at = 0; at < 3; ++at) {
                auto* button = new QPushButton(QStringLiteral("B%1%2").arg(row).arg(at), window.get());
                button->setObjectName(button->text());
                line->addWidget(button);
                buttons.push_back(button);
            }
            column->addLayout(line);
        }
        window->show();
        // The window is activated and waited for before setFocus, so that the check on the next
        // lines sees the button as the application's focus widget.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        buttons[1]->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), buttons[1]);
    }

    std::unique_ptr<QWidget> window;
    std::vector<QPushButton*> buttons;
};

TEST_F(FocusHeirTest, KnowsTheTabStopsInScreenOrder) {
    // Made in another order than they show: the layout decides.
    auto* late = new QPushButton(QStringLiteral("Late"), window.get());
    static_cast<QVBoxLayout*>(window->layout())->insertWidget(0, late);
    // late is made after the six buttons but inserted at layout index 0, so it comes first. That
    // gives seven stops: late, B00, B01 and so on, with B12 last.
    const std::vector<QWidget*> stops = FocusHeir::tabStops(*window);
    ASSERT_EQ(stops.size(), 7U);
    EXPECT_EQ(stops.front(), late);
    EXPECT_EQ(stops[2], buttons[1]);
    EXPECT_EQ(stops.back(), buttons[5]);
}

TEST_F(FocusHeirTest, TheFocusGoesToTheCounterpartElseTheNearestThatTakesIt) {
    struct Case {
        const char* name;
        // What goes: hidden, disabled or deleted.
        enum { hide, disable, remove } how;
        // Counterparts by index into the buttons; -1 none.
        std::vector<int> counterparts;
        // Also hidden: the next one along.
        bool nextHides;
        // Index into buttons of the control expected to hold the focus after settle.
        int heir;
    };
    // Traces: hiding B01 hands the focus to B02. Disabling it with B02 hidden skips to B10.
    // Deleting it with counterpart B11 gives B11. With counterparts B12 and B00, B12 is hidden
    // beforehand, so B00 wins.
    const std::vector<Case> cases{
        {"hidden: the one to its right", Case::hide, {}, false, 2},
        {"disabled, its right one hidden too: the next row's first", Case::disable, {}, true, 3},
        {"deleted: the counterpart below", Case::remove, {4}, false, 4},
        {"a counterpart that does not show is passed", Case::hide, {5, 0}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the window so each case starts with the focus on B01 and nothing left hidden
        // from the case before.
        SetUp();
        // Built while B01 has the focus, before any change is made, so hadFocus reports true.
        const FocusHeir focus(*window);
        ASSERT_TRUE(focus.hadFocus());
        if (c.nextHides) {
            buttons[2]->hide();
        }
        std::vector<QWidget*> counterparts;
        for (const int index : c.counterparts) {
            counterparts.push_back(buttons[static_cast<std::size_t>(index)]);
        }
        if (c.counterparts.size() > 1) {
            buttons[5]->hide();
        }
        switch (c.how) {
        case Case::hide:
            focus.letGo(*buttons[1]);
            buttons[1]->hide();
            break;
        case Case::disable:
            buttons[1]->setEnabled(false);
            break;
        case Case::remove:
            delete buttons[1];
            break;
        }
        focus.settle(counterparts);
        EXPECT_EQ(QApplication::focusWidget(), buttons[static_cast<std::size_t>(c.heir)])
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                            : "none");
    }
}

// B12 is the last stop, so nothing lies below it and the nearest above, B11, takes the focus.
TEST_F(FocusHeirTest, TheLastControlGoneHandsTheFocusUpwards) {
    buttons[5]->setFocus();
    const FocusHeir focus(*window);
    buttons[5]->hide();
    focus.settle();
    EXPECT_EQ(QApplication::focusWidget(), buttons[4]);
}

// The scope holds only inner, while the focus sits on a button outside it, so hadFocus is false.
// Whatever Qt does with the focus once that button hides must stand, even with inner offered as a
// counterpart.
TEST_F(FocusHeirTest, AFocusOutsideItsScopeIsLeftAlone) {
    auto* outside = new QPushButton(QStringLiteral("Outside"), window.get());
    window->layout()->addWidget(outside);
    auto* scope = new QWidget(window.get());
    auto* inner = new QPushButton(QStringLiteral("Inner"), scope);
    window->layout()->addWidget(scope);
    scope->show();
    outside->setFocus();
    const FocusHeir focus(*scope);
    EXPECT_FALSE(focus.hadFocus());
    outside->hide();
    QWidget* movedByQt = QApplication::focusWidget();
    ASSERT_NE(movedByQt, inner);
    focus.settle({inner});
    EXPECT_EQ(QApplication::focusWidget(), movedByQt);
}

// Hiding another control leaves B01 showing, so it keeps the focus although B00 is offered.
TEST_F(FocusHeirTest, AControlThatStillShowsKeepsTheFocus) {
    const FocusHeir focus(*window);
    buttons[4]->hide();
    focus.settle({buttons[0]});
    EXPECT_EQ(QApplication::focusWidget(), buttons[1]);
}

} // namespace
} // namespace halvrick
