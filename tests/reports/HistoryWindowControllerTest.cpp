/*
 * Tests HistoryWindowController, which makes the history window when show() is called and keeps it
 * in step with an AppModel. SetUp builds settings, notifier and model over a FakeWorld, and gives
 * the controller lambdas that read the world's clock and calendar at each call, so world.advance()
 * moves them. Tests check that every show reuses one window, keeping its position, but puts a
 * fresh view at the week in it. They also check that closing drops the view, that show settles a
 * challenge that is over and notifies, and that an open window refreshes on cpuLoadChanged only
 * once a minute of the world's time has passed.
 */
#include "reports/HistoryWindowController.h"

#include "../model/AppModelFakes.h"
#include "AccessibleTree.h"
#include "FakeChooser.h"
#include "QtTestApp.h"
#include "model/SettingsStore.h"
#include "reports/HistoryView.h"
#include "reports/StatTile.h"
#include "ui/SegmentedControl.h"
#include "ui/WindowShell.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

namespace halvrick {
namespace {

class HistoryWindowControllerTest : public testing::Test {
protected:
    // settings is built before model because the model takes it by reference. The chooser answers
    // std::nullopt, so any dialog here counts as cancelled.
    void SetUp() override {
        ASSERT_TRUE(qtTestAppReady());
        settings = std::make_unique<SettingsStore>(*world.defaults);
        model = std::make_unique<AppModel>(Config::defaults(), *settings, notifier, world.services());
        controller = std::make_unique<HistoryWindowController>(
            *model, [this] { return world.now; }, [this] { return world.calendar; },
            std::make_shared<FakeChooser>(std::nullopt));
    }

    fakes::FakeWorld world;
    fakes::FakeNotifier notifier;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<AppModel> model;
    // Members are destroyed in reverse order, so the controller goes before the model it reads.
    std::unique_ptr<HistoryWindowController> controller;
};

TEST_F(HistoryWindowControllerTest, EveryShowBringsBackTheSameWindowAtTheWeekWithNoMessage) {
    // No window exists until the first show.
    EXPECT_FALSE(controller->window());
    controller->show();
    QWidget* window = controller->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "History & Trends");
    // The designed sizes, as far as the test's screen has room for them.
    EXPECT_EQ(window->minimumSize(), QSize(720, 640).boundedTo(WindowShell::room(*window)));
    EXPECT_EQ(window->size(), QSize(760, 760).boundedTo(WindowShell::room(*window)));
    EXPECT_TRUE(window->isVisible());

    HistoryView* first = controller->view();
    // The period, message and position are changed so the second show can prove which of them
    // survive.
    first->setPeriod(ReportPeriod::month);
    first->exportCSV();
    EXPECT_FALSE(first->message().isEmpty());
    window->move(window->pos() + QPoint(40, 30));
    const QPoint moved = window->pos();
    window->close();
    EXPECT_FALSE(window->isVisible());

    controller->show();
    // The same window comes back at the moved position, but the view inside is new: week, first
    // segment, no message.
    EXPECT_EQ(controller->window(), window);
    EXPECT_EQ(window->pos(), moved);
    EXPECT_TRUE(window->isVisible());
    HistoryView* second = controller->view();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->period(), ReportPeriod::week);
    EXPECT_EQ(second->picker().currentIndex(), 0);
    EXPECT_TRUE(second->message().isEmpty());
    // The old view is gone, not hidden behind the new one.
    EXPECT_EQ(window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(HistoryWindowControllerTest, AClosedWindowKeepsNoView) {
    controller->show();
    QPointer<HistoryView> view = controller->view();
    ASSERT_TRUE(view);
    controller->window()->close();
    // Running the event loop lets any deferred deletion finish before the QPointer is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(view);
    EXPECT_FALSE(controller->view());
    controller->show();
    // A later show builds a view again.
    EXPECT_TRUE(controller->view());
}

TEST_F(HistoryWindowControllerTest, ShowingEndsAChallengeThatIsOverAndSaysSo) {
    // Notifications are enabled so the settled challenge is told through the notifier, once.
    settings->setNotificationsEnabled(true);
    model->habits().startChallenge(ChallengeKind::breakHabit, world.calendar.addingDays(-6, world.now));
    ASSERT_FALSE(model->habits().challengeResult());
    controller->show();
    EXPECT_TRUE(model->habits().challengeResult());
    EXPECT_EQ(model->habits().activeChallenge(), std::nullopt);
    EXPECT_EQ(notifier.sent.size(), 1u);
}

TEST_F(HistoryWindowControllerTest, AnOpenWindowFollowsTheLedgerOnceAMinute) {
    controller->show();
    HistoryView* view = controller->view();
    EXPECT_TRUE(view->showsEmptyState());
    model->stats().ledger().addActive(1200, world.now, world.calendar);
    // In the same minute the signal changes nothing: the view stays empty though the ledger gained
    // 1200 s.
    emit model->cpuLoadChanged();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->showsEmptyState());

    // After 60 s of world time the same signal refreshes, and the 1200 s reads as "20 min" in the
    // third tile.
    world.advance(60);
    emit model->cpuLoadChanged();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->showsEmptyState());
    EXPECT_EQ(view->summaryTiles()[2]->value(), "20 min");

    // Seeding a week refreshes the view with no cpuLoadChanged, and days tracked becomes seven.
    model->habits().seedSampleWeek();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->summaryTiles()[4]->value(), "7");
}

// The challenge card follows the day while the window stays open across midnight, and the minute's
// refresh builds a new card only when what it shows changed.
TEST_F(HistoryWindowControllerTest, AnOpenWindowsChallengeFollowsTheDay) {
    // A widget matches by label text, by button text, or else by accessible name, and only if
    // visible within the window, so hidden leftovers of an old card are not found.
    const auto shown = [this](const QString& text) {
        for (QWidget* widget : controller->window()->findChildren<QWidget*>()) {
            const auto* label = qobject_cast<QLabel*>(widget);
            const auto* button = qobject_cast<QAbstractButton*>(widget);
            const QString said = label ? label->text() : button ? button->text() : widget->accessibleName();
            if (said == text && widget->isVisibleTo(controller->window())) {
                return widget;
            }
        }
        return static_cast<QWidget*>(nullptr);
    };
    const auto minuteLater = [this](double seconds) {
        world.advance(seconds);
        emit model->cpuLoadChanged();
        // The refresh runs on the next turn of the loop, and a new card shows on the one after.
        QCoreApplication::processEvents();
        // Two turns are needed: one runs the refresh, the next shows the new card.
        QCoreApplication::processEvents();
    };
    model->stats().ledger().addActive(1200, world.now, world.calendar);
    // Wednesday, the day before the world's Thursday morning.
    model->habits().startChallenge(ChallengeKind::breakHabit, world.calendar.addingDays(-1, world.now));
    controller->show();
    EXPECT_TRUE(shown(QStringLiteral("Day 2 of 7")));
    EXPECT_TRUE(shown(QStringLiteral("Thu: today, not met yet")));
    // The Give up button's address shows whether the card was rebuilt.
    QWidget* giveUp = shown(QStringLiteral("Give up"));
    ASSERT_TRUE(giveUp);

    minuteLater(60);
    // Same pointer after a minute: with nothing changed, the refresh kept the old card.
    EXPECT_EQ(shown(QStringLiteral("Give up")), giveUp) << "nothing changed, nothing rebuilt";

    // A break today meets the day, so the rebuilt card says so.
    model->stats().ledger().recordBreakTaken(world.now, world.calendar);
    minuteLater(60);
    EXPECT_TRUE(shown(QStringLiteral("Thu: met")));
    EXPECT_TRUE(shown(QStringLiteral("1 of 5 days met")));

    // Friday, just after midnight.
    minuteLater(world.calendar.date(2026, 3, 6, 0, 0, 30) - world.now);
    EXPECT_TRUE(shown(QStringLiteral("Day 3 of 7")));
    EXPECT_FALSE(shown(QStringLiteral("Day 2 of 7")));
    EXPECT_TRUE(shown(QStringLiteral("Thu: met")));
    EXPECT_TRUE(shown(QStringLiteral("Fri: today, not met yet")));
}

// The window as a screen reader finds it before there is anything to show; each challenge's button says
// which one it starts.
TEST_F(HistoryWindowControllerTest, AScreenReaderCanReadTheWholeWindow) {
    accessibletree::activate();
    controller->show();
    // Before any data exists, every control in the window must still be readable.
    accessibletree::expectReadable(*controller->window());
    QStringList starts;
    // The three Start buttons share their visible text, so each must carry the challenge in its
    // accessible name; the names come in the window's child order.
    for (QAbstractButton* button : controller->window()->findChildren<QAbstractButton*>()) {
        if (button->text() == QStringLiteral("Start")) {
            starts << QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
        }
    }
    EXPECT_EQ(starts, (QStringList{QStringLiteral("Start Chill week"), QStringLiteral("Start Break habit"),
                                   QStringLiteral("Start Cool head")}));
}

} // namespace
} // namespace halvrick
