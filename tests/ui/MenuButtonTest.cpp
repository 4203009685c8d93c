#include "ui/MenuButton.h"

#include "QtTestApp.h"

#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace halvrick {
namespace {

// What came of one way of opening the menu: how often it opened, whether it had the keyboard, which
// item was current (what a reader says), and where the focus went once Escape closed it.
struct Opened {
    int times = 0;
    bool hadKeyboard = false;
    QString current;
    bool escapeClosed = false;
    bool focusBack = false;
};

// The button, with a field before it, in an active window; the button has the focus and a menu of two
// items.
class MenuButtonTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(qtTestAppReady());
        window = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(window.get());
        row->addWidget(new QLineEdit(window.get()));
        button = new MenuButton(window.get());
        button->setAccessibleName(QStringLiteral("More"));
        row->addWidget(button);
        menu = new QMenu(button);
        menu->addAction(QStringLiteral("Roast card…"));
        menu->addAction(QStringLiteral("Vitals…"));
        button->setMenu(menu);
        window->show();
        QApplication::setActiveWindow(window.get());
        button->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), button);
    }

    // Does `how`, then lets the queued work run; each time the menu shows it is looked at and closed with
    // Escape (or, failing that, closed outright, so that a fault fails the test instead of hanging it).
    Opened open(const std::function<void()>& how) {
        Opened opened;
        const QMetaObject::Connection watch = QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
            ++opened.times;
            QTimer::singleShot(0, menu, [&] {
                opened.hadKeyboard = menu->isVisible() && QApplication::activePopupWidget() == menu;
                opened.current = menu->activeAction() ? menu->activeAction()->text() : QString();
                QTest::keyClick(menu, Qt::Key_Escape);
                opened.escapeClosed = !menu->isVisible();
                menu->close();
            });
        });
        how();
        QCoreApplication::processEvents();
        QObject::disconnect(watch);
        // The offscreen platform leaves the closed menu active, where a desktop gives the window back.
        QApplication::setActiveWindow(window.get());
        opened.focusBack = window->focusWidget() == button && QApplication::focusWidget() == button;
        return opened;
    }

    QAccessibleActionInterface& actions() const {
        return *QAccessible::queryAccessibleInterface(button)->actionInterface();
    }

    std::unique_ptr<QWidget> window;
    MenuButton* button = nullptr;
    QMenu* menu = nullptr;
};

TEST_F(MenuButtonTest, ReadsAsAMenuButtonThatSwitchAccessCanPress) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::ButtonMenu);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("More"));
    EXPECT_TRUE(face->state().hasPopup);
    ASSERT_NE(face->actionInterface(), nullptr);
    const QStringList names = actions().actionNames();
    EXPECT_TRUE(names.contains(QAccessibleActionInterface::pressAction())) << names.join(u',').toStdString();
    EXPECT_TRUE(names.contains(QAccessibleActionInterface::showMenuAction()))
        << names.join(u',').toStdString();
}

// Every way in opens the menu once, with the keyboard in it, on its first item unless the mouse opened it;
// Escape closes it and the focus is back on the button.
TEST_F(MenuButtonTest, EveryWayInOpensTheMenuOnce) {
    const auto key = [this](Qt::Key key) { return [this, key] { QTest::keyClick(button, key); }; };
    const auto action = [this](const QString& name) { return [this, name] { actions().doAction(name); }; };
    const QString first = QStringLiteral("Roast card…");
    struct Way {
        const char* name;
        std::function<void()> how;
        QString current;
    };
    const Way ways[] = {
        {"click", [this] { button->click(); }, QString()},
        {"Space", key(Qt::Key_Space), first},
        {"Return", key(Qt::Key_Return), first},
        {"Enter", key(Qt::Key_Enter), first},
        {"Down", key(Qt::Key_Down), first},
        {"Alt+Down", [this] { QTest::keyClick(button, Qt::Key_Down, Qt::AltModifier); }, first},
        {"accessible press", action(QAccessibleActionInterface::pressAction()), first},
        {"accessible show menu", action(QAccessibleActionInterface::showMenuAction()), first},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const Opened opened = open(way.how);
        EXPECT_EQ(opened.times, 1);
        EXPECT_TRUE(opened.hadKeyboard);
        EXPECT_EQ(opened.current, way.current);
        EXPECT_TRUE(opened.escapeClosed);
        EXPECT_TRUE(opened.focusBack);
        EXPECT_FALSE(menu->isVisible());
        EXPECT_FALSE(button->isDown());
    }
}

// A disabled first item is passed over: the first that can be chosen is current.
TEST_F(MenuButtonTest, OpensOnTheFirstItemThatCanBeChosen) {
    menu->actions().front()->setEnabled(false);
    const Opened opened = open([this] { QTest::keyClick(button, Qt::Key_Return); });
    EXPECT_EQ(opened.current, QStringLiteral("Vitals…"));
}

// An accessibility request is answered before the menu runs its own event loop, and a disabled button
// opens nothing.
TEST_F(MenuButtonTest, AnActionReturnsBeforeTheMenuOpensAndADisabledButtonOpensNothing) {
    int shown = 0;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
        ++shown;
        QTimer::singleShot(0, menu, [this] { menu->close(); });
    });
    actions().doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(shown, 0) << "the request returned at once";
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);

    button->setEnabled(false);
    for (const QString& name :
         {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()}) {
        actions().doAction(name);
    }
    QTest::keyClick(button, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);
}

} // namespace
} // namespace halvrick
