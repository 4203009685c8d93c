#include "ui/Announcer.h"

#include "AccessibleTree.h"
#include "QtTestApp.h"

#include <QAccessibleInterface>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace halvrick {
namespace {

class AnnouncerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(qtTestAppReady());
        accessibletree::activate();
    }
};

QAccessibleInterface* face(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// Readers speak a notification as it shows, wherever the focus is: the widget speaks through one hidden child
// that reads as a notification named by the last text, kept for the reader to ask about after the event.
TEST_F(AnnouncerTest, SpeaksThroughOneHiddenNotification) {
    QWidget window;
    window.show();
    AccessibleAnnouncer announcer(window);
    announcer.announce(QStringLiteral("Hold… 4"));
    AccessibleAnnouncer(window).announce(QStringLiteral("Breathe out… 6"));

    EXPECT_EQ(window.findChildren<QWidget*>().size(), 1);
    QWidget* notification = AccessibleAnnouncer::notificationOf(window);
    ASSERT_NE(notification, nullptr);
    EXPECT_TRUE(notification->isHidden());
    ASSERT_NE(face(notification), nullptr);
    EXPECT_EQ(face(notification)->role(), QAccessible::Notification);
    EXPECT_EQ(face(notification)->text(QAccessible::Name), QStringLiteral("Breathe out… 6"));
    EXPECT_EQ(announcer.lastAnnouncement(), QStringLiteral("Hold… 4"));
    // The widget's own texts are not the message's: nothing of it outlives it there.
    EXPECT_TRUE(window.accessibleDescription().isEmpty());
    EXPECT_TRUE(window.accessibleName().isEmpty());

}

// Made before its widget is shown, the notification stays hidden when the widget shows; an announcer that
// outlives its widget keeps the text without speaking.
TEST_F(AnnouncerTest, StaysHiddenAndOutlivesItsWidget) {
    auto widget = std::make_unique<QWidget>();
    AccessibleAnnouncer announcer(*widget);
    announcer.announce(QStringLiteral("Break ended."));
    widget->show();
    ASSERT_NE(AccessibleAnnouncer::notificationOf(*widget), nullptr);
    EXPECT_FALSE(AccessibleAnnouncer::notificationOf(*widget)->isVisible());

    widget.reset();
    announcer.announce(QStringLiteral("Hold… 4"));
    EXPECT_EQ(announcer.lastAnnouncement(), QStringLiteral("Hold… 4"));
}

} // namespace
} // namespace halvrick
