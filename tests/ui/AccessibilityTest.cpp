#include "ui/Accessibility.h"

#include "AccessibleTree.h"
#include "QtTestApp.h"

#include <QAccessibleInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace halvrick {
namespace {

class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(qtTestAppReady());
        accessibletree::activate();
    }
};

QAccessibleInterface* face(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// Plain windows read as windows by their titles, where Qt alone reads them as nameless panes; a child
// widget stays a pane; a popup is one of the application's windows only while it is open.
TEST_F(AccessibilityTest, WindowsAndOpenPopupsAreTheApplicationsWindows) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("History & Trends"));
    auto* pane = new QWidget(&window);
    window.show();
    EXPECT_EQ(face(&window)->role(), QAccessible::Window);
    EXPECT_EQ(face(&window)->text(QAccessible::Name), QStringLiteral("History & Trends"));
    EXPECT_EQ(face(pane)->role(), QAccessible::Client);

    QWidget popup(nullptr, Qt::Popup);
    popup.setWindowTitle(QStringLiteral("Halvrick"));
    QAccessibleInterface* application = face(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application->role(), QAccessible::Application);
    popup.show();
    ASSERT_GE(application->indexOfChild(face(&popup)), 0);
    EXPECT_EQ(application->child(application->indexOfChild(face(&popup))), face(&popup));
    EXPECT_EQ(face(&popup)->role(), QAccessible::Window);
    EXPECT_GE(application->indexOfChild(face(&window)), 0);
    popup.hide();
    EXPECT_LT(application->indexOfChild(face(&popup)), 0);
    EXPECT_GE(application->indexOfChild(face(&window)), 0);
}

// A widget asked for while still on its own (named before it was placed) reads as a window only while it is
// one; a role given to it holds wherever it is, and whenever its interface was made.
TEST_F(AccessibilityTest, RolesFollowWhereAWidgetIs) {
    auto* card = new QWidget;
    card->setAccessibleName(QStringLiteral("Cooking my CPU"));
    EXPECT_EQ(face(card)->role(), QAccessible::Window);
    QWidget window;
    card->setParent(&window);
    EXPECT_EQ(face(card)->role(), QAccessible::Client);

    Accessibility::setRole(*card, QAccessible::Graphic);
    EXPECT_EQ(face(card)->role(), QAccessible::Graphic);
    card->setParent(nullptr);
    EXPECT_EQ(face(card)->role(), QAccessible::Graphic);
    delete card;

    auto* late = new QWidget(&window);
    Accessibility::setRole(*late, QAccessible::Notification);
    EXPECT_EQ(face(late)->role(), QAccessible::Notification);
}

// The walker catches what a screen reader would read without a name, and nothing that has one: a label
// beside a field names it, and an icon button needs a name of its own.
TEST_F(AccessibilityTest, TheWalkerFindsEveryUnnamedControl) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Reminder"));
    auto* column = new QVBoxLayout(&window);
    auto* title = new QLabel(QStringLiteral("Remind me to…"));
    auto* labelled = new QLineEdit;
    title->setBuddy(labelled);
    auto* bare = new QLineEdit;
    bare->setObjectName(QStringLiteral("bare"));
    auto* icon = new QPushButton;
    icon->setObjectName(QStringLiteral("icon"));
    auto* named = new QPushButton;
    named->setAccessibleName(QStringLiteral("Delete Drink water"));
    auto* hidden = new QPushButton;
    for (QWidget* widget : std::initializer_list<QWidget*>{title, labelled, bare, icon, named, hidden}) {
        column->addWidget(widget);
    }
    hidden->hide();
    window.show();

    const QStringList unnamed = accessibletree::unnamedControls(window);
    ASSERT_EQ(unnamed.size(), 2) << unnamed.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(unnamed[0].contains(QStringLiteral("\"bare\"")));
    EXPECT_TRUE(unnamed[1].contains(QStringLiteral("\"icon\"")));
}

// What a bubble says: its labels in order, the hidden ones left out, another program's text neutralised.
TEST_F(AccessibilityTest, ShownTextReadsTheLabelsThatShow) {
    QWidget card;
    new QLabel(QStringLiteral("You asked me to remind you: Stretch\u202E now"), &card);
    auto* hidden = new QLabel(QStringLiteral("Not shown"), &card);
    hidden->hide();
    new QLabel(QString(), &card);
    auto* nested = new QWidget(&card);
    new QLabel(QStringLiteral("Line\nbreak"), nested);
    EXPECT_EQ(Accessibility::shownText(card),
              QStringLiteral("You asked me to remind you: Stretch now\nLine\uFFFDbreak"));
}

// Opening a window leaves the focus on the first named control, past a scroll area and an unnamed button
// that Tab reaches first; a focus already placed stays where it is.
TEST_F(AccessibilityTest, TheFirstFocusGoesToANamedControl) {
    QWidget window(nullptr, Qt::Popup);
    auto* column = new QVBoxLayout(&window);
    auto* scroll = new QScrollArea;
    scroll->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(scroll);
    auto* unnamed = new QPushButton;
    column->addWidget(unnamed);
    auto* disabled = new QPushButton(QStringLiteral("Later"));
    disabled->setEnabled(false);
    column->addWidget(disabled);
    auto* settings = new QPushButton(QStringLiteral("Settings…"));
    column->addWidget(settings);
    auto* quit = new QPushButton(QStringLiteral("Quit"));
    column->addWidget(quit);
    window.show();

    Accessibility::focusFirstControl(window);
    EXPECT_EQ(window.focusWidget(), settings);
    quit->setFocus();
    Accessibility::focusFirstControl(window);
    EXPECT_EQ(window.focusWidget(), quit);

    // A focus kept on what no longer shows, or on a pane, moves to a named control.
    window.hide();
    quit->hide();
    EXPECT_EQ(window.focusWidget(), quit);
    EXPECT_EQ(Accessibility::focusFirstControl(window), settings);
    EXPECT_EQ(window.focusWidget(), settings);
    settings->setEnabled(false);
    EXPECT_EQ(Accessibility::focusFirstControl(window), nullptr) << "no control left";
    settings->setEnabled(true);
    scroll->setFocus();
    EXPECT_EQ(Accessibility::focusFirstControl(window), settings);
    EXPECT_FALSE(Accessibility::isNamedControl(*unnamed));
    EXPECT_FALSE(Accessibility::isNamedControl(*scroll));
}

} // namespace
} // namespace halvrick
