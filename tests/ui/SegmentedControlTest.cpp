#include "ui/SegmentedControl.h"

#include "QtTestApp.h"

#include <QAccessibleInterface>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace halvrick {
namespace {

QAccessibleInterface* face(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// Which options a screen reader reads as checked.
std::vector<bool> heardChecked(SegmentedControl& control) {
    std::vector<bool> checked;
    for (int i = 0; i < control.count(); ++i) {
        checked.push_back(face(control.button(i))->state().checked);
    }
    return checked;
}

class SegmentedControlTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(qtTestAppReady());
        auto* layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        before->setAccessibleName(QStringLiteral("Before"));
        layout->addWidget(before);
        control = new SegmentedControl(
            {QStringLiteral("Week"), QStringLiteral("Month"), QStringLiteral("Year")}, &window);
        control->setAccessibleName(QStringLiteral("Period"));
        layout->addWidget(control);
        after = new QLineEdit(&window);
        after->setAccessibleName(QStringLiteral("After"));
        layout->addWidget(after);
    }

    void showActive() {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    QLineEdit* before = nullptr;
    SegmentedControl* control = nullptr;
    QLineEdit* after = nullptr;
};

// The options read as radio buttons in a group named by the row, each checked as shown from the start.
TEST_F(SegmentedControlTest, ReadsAsANamedGroupOfRadioButtons) {
    QAccessibleInterface* group = face(control);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), "Period");
    ASSERT_EQ(group->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* option = group->child(i);
        EXPECT_EQ(option->object(), control->button(i));
        EXPECT_EQ(option->role(), QAccessible::RadioButton) << i;
        EXPECT_TRUE(option->state().checkable) << i;
        EXPECT_EQ(option->text(QAccessible::Name), control->button(i)->text());
    }
    EXPECT_EQ(heardChecked(*control), (std::vector<bool>{true, false, false}));
    control->setCurrentIndex(2);
    EXPECT_EQ(heardChecked(*control), (std::vector<bool>{false, false, true}));

    // A reader's press chooses as a click does.
    QSignalSpy chosen(control, &SegmentedControl::currentChanged);
    QAccessibleInterface* month = group->child(1);
    ASSERT_TRUE(month->actionInterface());
    EXPECT_TRUE(month->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    month->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(control->currentIndex(), 1);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 1);
}

// Tab stops once in the group, on the chosen option; the arrow keys move the choice, which is checked
// before the reader hears the option take the focus, and stop at the ends.
TEST_F(SegmentedControlTest, TabReachesTheChoiceAndArrowsMoveIt) {
    control->setCurrentIndex(1);
    showActive();
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), control->button(1));

    QSignalSpy chosen(control, &SegmentedControl::currentChanged);
    // What a reader says of the option that takes the focus.
    std::vector<std::pair<QWidget*, bool>> focused;
    const auto watch =
        QObject::connect(qApp, &QApplication::focusChanged, [&focused](QWidget*, QWidget* now) {
            focused.emplace_back(now, now && face(now)->state().checked);
        });
    QTest::keyClick(control->button(1), Qt::Key_Right);
    QObject::disconnect(watch);
    EXPECT_EQ(control->currentIndex(), 2);
    EXPECT_EQ(QApplication::focusWidget(), control->button(2));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 2);
    EXPECT_EQ(focused, (std::vector<std::pair<QWidget*, bool>>{{control->button(2), true}}));
    EXPECT_EQ(heardChecked(*control), (std::vector<bool>{false, false, true}));

    QTest::keyClick(control->button(2), Qt::Key_Right);
    EXPECT_EQ(control->currentIndex(), 2);
    QTest::keyClick(control->button(2), Qt::Key_Left);
    QTest::keyClick(control->button(1), Qt::Key_Left);
    EXPECT_EQ(control->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), control->button(0));
    EXPECT_EQ(heardChecked(*control), (std::vector<bool>{true, false, false}));

    // Leaving the group takes one Tab, whichever option is chosen.
    QTest::keyClick(control->button(0), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), control->button(0));
}

} // namespace
} // namespace halvrick
