#include "ui/WindowKeys.h"

#include "QtTestApp.h"
#include "TypedKeys.h"
#include "ui/LinkButton.h"
#include "ui/WindowShell.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

namespace halvrick {
namespace {

using testing_support::typeKey;

// A window of the shell with a field, two push buttons, a check box and a link, each button's presses
// counted; shown and holding the keyboard.
class WindowKeysTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(qtTestAppReady());
        window = WindowShell::make(QStringLiteral("Keys"), QSize(240, 200));
        auto* column = new QVBoxLayout(window.get());
        press = counted(new QPushButton(QStringLiteral("Press"), window.get()));
        field = new QLineEdit(window.get());
        other = counted(new QPushButton(QStringLiteral("Other"), window.get()));
        check = counted(new QCheckBox(QStringLiteral("Check"), window.get()));
        link = counted(new LinkButton(window.get()));
        link->setText(QStringLiteral("Link"));
        for (QWidget* control : std::initializer_list<QWidget*>{press, field, other, check, link}) {
            column->addWidget(control);
        }
        WindowShell::present(*window, true);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    template <typename Button> Button* counted(Button* button) {
        QObject::connect(button, &QAbstractButton::clicked, button, [this, button] { ++presses[button]; });
        return button;
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
    QPushButton* press = nullptr;
    QPushButton* other = nullptr;
    QCheckBox* check = nullptr;
    LinkButton* link = nullptr;
    std::map<const QAbstractButton*, int> presses;
};

// Return and Enter press the focused button, Space too, once however long the key is held, whether Qt
// marked the repeats or a busy moment kept it from doing so; nothing else is pressed.
TEST_F(WindowKeysTest, TheFocusedButtonIsPressedOnceHoweverLongTheKeyIsHeld) {
    using testing_support::Repeats;
    struct Case {
        const char* name;
        QAbstractButton* button;
        Qt::Key key;
        int repeats;
    };
    for (const Repeats taken : {Repeats::marked, Repeats::unmarked}) {
        for (const Case& c : {
                 Case{"Return on a push button", press, Qt::Key_Return, 0},
                 Case{"Enter on a push button", press, Qt::Key_Enter, 0},
                 Case{"Space on a push button", press, Qt::Key_Space, 0},
                 Case{"Return held on a push button", press, Qt::Key_Return, 12},
                 Case{"Enter held on a push button", press, Qt::Key_Enter, 12},
                 Case{"Space held on a push button", press, Qt::Key_Space, 12},
                 Case{"Return held on a check box", check, Qt::Key_Return, 12},
                 Case{"Space held on a check box", check, Qt::Key_Space, 12},
                 Case{"Return held on a link", link, Qt::Key_Return, 12},
                 Case{"Space held on a link", link, Qt::Key_Space, 12},
             }) {
            SCOPED_TRACE(std::string(c.name) +
                         (taken == Repeats::marked ? ", repeats marked" : ", unmarked"));
            presses.clear();
            QAbstractButton* target = c.button;
            target->setFocus(Qt::TabFocusReason);
            typeKey(c.key, c.repeats, taken);
            EXPECT_EQ(presses[target], 1);
            EXPECT_EQ(presses.size(), 1U) << "another button was pressed";
        }
    }
}

// In a field Return presses no button, and a held Space types a space each repeat.
TEST_F(WindowKeysTest, AFieldKeepsItsKeys) {
    field->setFocus(Qt::TabFocusReason);
    typeKey(Qt::Key_Return, 5);
    typeKey(Qt::Key_Space, 3);
    EXPECT_TRUE(presses.empty());
    EXPECT_EQ(field->text(), QStringLiteral("    "));
}

// A button disabled while it has the focus hands it on; no key and no accessible press reaches it.
TEST_F(WindowKeysTest, ADisabledButtonIsNotPressed) {
    press->setFocus(Qt::TabFocusReason);
    press->setEnabled(false);
    ASSERT_EQ(QApplication::focusWidget(), field);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        typeKey(key, 3);
    }
    QAccessible::queryAccessibleInterface(press)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(presses[press], 0);
}

// A dialog the window opens answers alike: Return presses its focused button, not its default, and its
// default is pressed once by a held Return; a window without the keys is left to Qt.
TEST_F(WindowKeysTest, ADialogOfTheWindowAnswersAlike) {
    QDialog dialog(window.get());
    auto* row = new QVBoxLayout(&dialog);
    auto* cancel = counted(new QPushButton(QStringLiteral("Cancel"), &dialog));
    cancel->setAutoDefault(false);
    auto* save = counted(new QPushButton(QStringLiteral("Save"), &dialog));
    save->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(save);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_EQ(QApplication::activeWindow(), &dialog);
    EXPECT_TRUE(WindowKeys::covers(*cancel));

    cancel->setFocus(Qt::TabFocusReason);
    typeKey(Qt::Key_Return);
    EXPECT_EQ(presses[cancel], 1);
    EXPECT_EQ(presses[save], 0) << "the dialog's default went before the focused button";

    save->setFocus(Qt::TabFocusReason);
    typeKey(Qt::Key_Return, 12, testing_support::Repeats::unmarked);
    EXPECT_EQ(presses[save], 1);

    QWidget plain;
    EXPECT_FALSE(WindowKeys::covers(plain));
    EXPECT_FALSE(WindowKeys::covers(QDialog(&plain)));
}

// A held Return that opened a menu chooses nothing in it: its repeats land in the menu.
TEST_F(WindowKeysTest, AHeldReturnChoosesNothingInTheMenuItOpened) {
    QMenu menu(window.get());
    int chosen = 0;
    menu.addAction(QStringLiteral("Copy Image"), &menu, [&chosen] { ++chosen; });
    QObject::connect(press, &QPushButton::clicked, &menu, [this, &menu] {
        menu.popup(press->mapToGlobal(QPoint(0, press->height())));
        menu.setActiveAction(menu.actions().front());
    });
    press->setFocus(Qt::TabFocusReason);
    typeKey(Qt::Key_Return, 12, testing_support::Repeats::unmarked);
    EXPECT_EQ(presses[press], 1);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(chosen, 0);
    typeKey(Qt::Key_Return);
    EXPECT_EQ(chosen, 1) << "a new press chooses";
}

} // namespace
} // namespace halvrick
