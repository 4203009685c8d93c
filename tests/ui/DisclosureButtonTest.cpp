#include "ui/DisclosureButton.h"

#include "QtTestApp.h"
#include "ui/Announcer.h"

#include <QAccessibleInterface>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace halvrick {
namespace {

struct Heard {
    bool expanded;
    bool collapsed;
    friend bool operator==(const Heard&, const Heard&) = default;
};

Heard heard(DisclosureButton& button) {
    const QAccessible::State state = QAccessible::queryAccessibleInterface(&button)->state();
    EXPECT_TRUE(state.expandable);
    return {static_cast<bool>(state.expanded), static_cast<bool>(state.collapsed)};
}

// A screen reader hears an expandable button named by its title and whether it is open, however it
// was opened or closed; the arrow turns with it and each change is announced to the owner once.
TEST(DisclosureButtonTest, ReadsAsExpandableAndFollowsEveryWayOfOpening) {
    ASSERT_TRUE(qtTestAppReady());
    DisclosureButton button;
    button.setText(QStringLiteral("Ignoring 2 apps"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&button);
    EXPECT_EQ(face->role(), QAccessible::PushButton);
    EXPECT_EQ(face->text(QAccessible::Name), "Ignoring 2 apps");
    EXPECT_EQ(heard(button), (Heard{false, true}));
    EXPECT_EQ(button.arrowType(), Qt::RightArrow);

    QSignalSpy changes(&button, &DisclosureButton::expandedChanged);
    button.click();
    EXPECT_TRUE(button.isExpanded());
    EXPECT_EQ(heard(button), (Heard{true, false}));
    EXPECT_EQ(button.arrowType(), Qt::DownArrow);

    ASSERT_TRUE(face->actionInterface());
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(button.isExpanded());
    EXPECT_EQ(heard(button), (Heard{false, true}));

    button.setExpanded(true);
    button.setExpanded(true);
    EXPECT_EQ(heard(button), (Heard{true, false}));
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes.at(0).at(0).toBool(), true);
    EXPECT_EQ(changes.at(1).at(0).toBool(), false);
    EXPECT_EQ(changes.at(2).at(0).toBool(), true);

    // Qt's bridge relays no expanded change: the person's own toggle is said in a word, a call is not.
    const auto said = [&button] {
        const QWidget* notification = AccessibleAnnouncer::notificationOf(button);
        return notification ? notification->accessibleName() : QString();
    };
    EXPECT_EQ(said(), "collapsed") << "the accessible press action said it";
    button.click();
    EXPECT_EQ(said(), "collapsed") << "a click on an open section closes it";
    EXPECT_FALSE(button.isExpanded());
    button.click();
    EXPECT_EQ(said(), "expanded");
    button.setExpanded(false);
    EXPECT_EQ(said(), "expanded");

    // A name given outright wins over the title.
    button.setAccessibleName(QStringLiteral("Ignored apps"));
    EXPECT_EQ(face->text(QAccessible::Name), "Ignored apps");
}

} // namespace
} // namespace halvrick
