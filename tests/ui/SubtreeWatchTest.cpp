#include "ui/SubtreeWatch.h"

#include "QtTestApp.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace halvrick {
namespace {

// A window holding the watched view and a widget beside it; the watch notes which widgets an event of
// the test's own type reached.
class SubtreeWatchTest : public testing::Test {
protected:
    static inline const QEvent::Type probe = static_cast<QEvent::Type>(QEvent::registerEventType());

    void SetUp() override {
        ASSERT_TRUE(qtTestAppReady());
        view = new QWidget(&window);
        beside = new QWidget(&window);
        inside = new QPushButton(QStringLiteral("Inside"), view);
        watch = std::make_unique<SubtreeWatch>(*view, [this](QWidget& widget, QEvent& event) {
            if (event.type() == probe) {
                seen.insert(&widget);
            }
        });
    }

    // Whether the watch saw an event sent to `widget`.
    bool sees(QWidget* widget) {
        seen.clear();
        QEvent event(probe);
        QCoreApplication::sendEvent(widget, &event);
        return seen.count(widget) == 1;
    }

    QWidget window;
    QWidget* view = nullptr;
    QWidget* beside = nullptr;
    QPushButton* inside = nullptr;
    std::unique_ptr<SubtreeWatch> watch;
    std::set<QWidget*> seen;
};

TEST_F(SubtreeWatchTest, SeesTheViewAndWhatItHoldsOnly) {
    EXPECT_TRUE(sees(view));
    EXPECT_TRUE(sees(inside));
    EXPECT_FALSE(sees(beside));
    EXPECT_FALSE(sees(&window));
}

// A row made after the watch began, a layout's children and a menu the view opens, a window of its own.
TEST_F(SubtreeWatchTest, SeesWidgetsMadeLaterMenusIncluded) {
    auto* row = new QWidget(view);
    auto* column = new QVBoxLayout(row);
    auto* button = new QPushButton(QStringLiteral("Later"));
    column->addWidget(button);
    auto* menu = new QMenu(inside);
    auto* submenu = menu->addMenu(QStringLiteral("More"));
    EXPECT_TRUE(sees(row));
    EXPECT_TRUE(sees(button));
    EXPECT_TRUE(sees(menu));
    EXPECT_TRUE(sees(submenu));
}

TEST_F(SubtreeWatchTest, FollowsWidgetsMovedInAndOut) {
    auto* tree = new QWidget(beside);
    auto* leaf = new QPushButton(tree);
    ASSERT_FALSE(sees(leaf));
    tree->setParent(view);
    EXPECT_TRUE(sees(tree));
    EXPECT_TRUE(sees(leaf));
    tree->setParent(beside);
    EXPECT_FALSE(sees(tree));
    EXPECT_FALSE(sees(leaf));
}

// Widgets that go while watched, and the watch going before the widgets, as a view's own members go before
// the widgets under it.
TEST_F(SubtreeWatchTest, WidgetsAndTheWatchGoInEitherOrder) {
    delete inside;
    auto* row = new QWidget(view);
    new QPushButton(row);
    delete row;
    EXPECT_TRUE(sees(view));
    watch.reset();
    EXPECT_FALSE(sees(view));
    auto* later = new QWidget(view);
    EXPECT_FALSE(sees(later));
}

} // namespace
} // namespace halvrick
