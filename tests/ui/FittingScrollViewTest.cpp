#include "ui/FittingScrollView.h"

#include "QtTestApp.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace halvrick {
namespace {

bool activate(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// A field, the pane with a column of buttons three times as tall as it shows, and a field after it, in an
// active window.
class FittingScrollViewTest : public testing::Test {
protected:
    static constexpr int buttonHeight = 30;

    void SetUp() override {
        ASSERT_TRUE(qtTestAppReady());
        window = std::make_unique<QWidget>();
        window->setFixedWidth(200);
        auto* column = new QVBoxLayout(window.get());
        before = new QLineEdit(window.get());
        column->addWidget(before);
        auto* content = new QWidget;
        auto* buttons = new QVBoxLayout(content);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(0);
        for (int i = 0; i < 12; ++i) {
            auto* button = new QPushButton(QStringLiteral("Button %1").arg(i), content);
            button->setFixedHeight(buttonHeight);
            buttons->addWidget(button);
            this->buttons.push_back(button);
        }
        scroll = new FittingScrollView(4 * buttonHeight, content, window.get());
        column->addWidget(scroll);
        after = new QLineEdit(window.get());
        column->addWidget(after);
        ASSERT_TRUE(activate(*window));
        QCoreApplication::processEvents();
        ASSERT_GT(bar().maximum(), 0);
    }

    QScrollBar& bar() const { return *scroll->verticalScrollBar(); }

    // Scrolls so that the pane's lower edge cuts `button` off by one pixel.
    void cutOffAtTheEdge(const QPushButton& button) {
        bar().setValue(button.y() + button.height() - scroll->viewport()->height() - 1);
        // Its last row of pixels is the first the pane does not show.
        ASSERT_EQ(inView(button).bottom(), scroll->viewport()->height());
    }

    // Where `button` is in the pane's viewport.
    QRect inView(const QPushButton& button) const {
        return {button.mapTo(scroll->viewport(), QPoint(0, 0)), button.size()};
    }

    bool whollyShown(const QPushButton& button) const {
        return scroll->viewport()->rect().contains(inView(button));
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* before = nullptr;
    FittingScrollView* scroll = nullptr;
    QLineEdit* after = nullptr;
    std::vector<QPushButton*> buttons;
};

// Focus given by the press moved the content under the pointer, and the release missed the button.
TEST_F(FittingScrollViewTest, AClickOnAControlTheEdgeCutsOffPressesItAndMovesNothing) {
    QPushButton& button = *buttons[5];
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
    cutOffAtTheEdge(button);
    const int scrolled = bar().value();
    // Through the window, which finds the control under the pointer as a desktop's click does.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      button.mapTo(window.get(), button.rect().center()));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(QApplication::focusWidget(), &button);
    EXPECT_EQ(bar().value(), scrolled);
}

TEST_F(FittingScrollViewTest, TheKeyboardAndTheProgramBringAControlIntoViewNotAWindowComingBack) {
    struct Case {
        Qt::FocusReason reason;
        bool brings;
    };
    for (const Case& c : std::vector<Case>{{Qt::TabFocusReason, true},
                                           {Qt::BacktabFocusReason, true},
                                           {Qt::ShortcutFocusReason, true},
                                           {Qt::OtherFocusReason, true},
                                           {Qt::MouseFocusReason, false},
                                           {Qt::ActiveWindowFocusReason, false},
                                           {Qt::PopupFocusReason, false}}) {
        SCOPED_TRACE(c.reason);
        before->setFocus();
        bar().setValue(0);
        buttons[9]->setFocus(c.reason);
        ASSERT_EQ(QApplication::focusWidget(), buttons[9]);
        EXPECT_EQ(whollyShown(*buttons[9]), c.brings);
        EXPECT_EQ(bar().value() != 0, c.brings);
    }
}

// Tab from the field above into the pane, and Shift+Tab from the one below, each land on a control in view.
TEST_F(FittingScrollViewTest, TabAndShiftTabFromOutsideBringTheirControlIntoView) {
    bar().setValue(bar().maximum());
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), buttons.front());
    EXPECT_TRUE(whollyShown(*buttons.front()));

    bar().setValue(0);
    after->setFocus(Qt::TabFocusReason);
    QTest::keyClick(after, Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), buttons.back());
    EXPECT_TRUE(whollyShown(*buttons.back()));
}

// The pane watches the controls its content makes as it goes (a row that came, a card's buttons), and
// nothing outside it.
TEST_F(FittingScrollViewTest, AControlMadeLaterComesIntoViewAsTheKeyboardReachesIt) {
    auto* row = new QWidget;
    auto* rowLayout = new QVBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* late = new QPushButton(QStringLiteral("Late"), row);
    late->setFixedHeight(buttonHeight);
    rowLayout->addWidget(late);
    static_cast<QVBoxLayout*>(scroll->widget()->layout())->insertWidget(8, row);
    QCoreApplication::processEvents();
    ASSERT_TRUE(late->isVisible());
    bar().setValue(0);
    late->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), late);
    EXPECT_TRUE(whollyShown(*late));
    EXPECT_GT(bar().value(), 0);

    bar().setValue(0);
    after->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(bar().value(), 0) << "a control outside the pane moves nothing in it";
}

// Coming back to the window, by a click on its title or anywhere in it, leaves the pane where the person
// scrolled it: the press must land on what was under the pointer.
TEST_F(FittingScrollViewTest, TheWindowComingBackLeavesThePaneWhereThePersonScrolledIt) {
    buttons.front()->setFocus(Qt::TabFocusReason);
    bar().setValue(bar().maximum());
    QWidget elsewhere;
    elsewhere.resize(100, 100);
    ASSERT_TRUE(activate(elsewhere));
    ASSERT_TRUE(activate(*window));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), buttons.front()) << "the focus came back";
    EXPECT_EQ(bar().value(), bar().maximum());
}

} // namespace
} // namespace halvrick
