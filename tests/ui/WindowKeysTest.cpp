#include "ui/WindowKeys.h"

#include "QtTestApp.h"
#include "TypedKeys.h"
#include "ui/LinkButton.h"
#include "ui/MenuButton.h"
#include "ui/SegmentedControl.h"
#include "ui/WindowShell.h"
#include "ui/X11KeyboardServer.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

namespace halvrick {
namespace {

using testing_support::HeldKey;
using testing_support::Repeats;
using testing_support::typeKey;

// Every road a held key's events take, each named.
const std::pair<Repeats, const char*> roads[] = {
    {Repeats::marked, "repeats marked"},
    {Repeats::unmarked, "repeats unmarked in a busy moment"},
    {Repeats::posted, "posted by a screen reader's bridge"},
    {Repeats::pressesOnly, "presses alone, through the bridge"},
};

// A window of the shell with a field, two push buttons, a check box and a link, each button's presses
// counted; shown and holding the keyboard. The keys are typed on a display server of the test's own.
class WindowKeysTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(qtTestAppReady());
        WindowKeys::useKeyboard(testing_support::typedKeyboard());
        testing_support::typedKeyboard()->downAsFocused.clear();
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

    void TearDown() override { WindowKeys::useKeyboard(X11KeyboardServer::forApplication()); }

    template <typename Button> Button* counted(Button* button) {
        QObject::connect(button, &QAbstractButton::clicked, button, [this, button] { ++presses[button]; });
        return button;
    }

    // A dialog of the window's, as a save dialog: a name and a default "Save", its presses counted.
    struct SaveDialog {
        std::unique_ptr<QDialog> dialog;
        QLineEdit* name = nullptr;
        QPushButton* save = nullptr;
    };
    SaveDialog saveDialog() {
        SaveDialog made{std::make_unique<QDialog>(window.get())};
        auto* column = new QVBoxLayout(made.dialog.get());
        made.name = new QLineEdit(made.dialog.get());
        made.save = counted(new QPushButton(QStringLiteral("Save"), made.dialog.get()));
        made.save->setDefault(true);
        column->addWidget(made.name);
        column->addWidget(made.save);
        return made;
    }

    // What the dialog held once the held key's events were through: its name and how often it saved.
    struct Seen {
        QString text;
        int saves = 0;
    };

    static void activate(QWidget& shown) {
        QApplication::setActiveWindow(&shown);
        shown.activateWindow();
        if (!QTest::qWaitFor([&shown] { return QGuiApplication::focusWindow() == shown.windowHandle(); })) {
            ADD_FAILURE() << "the window did not get the keyboard";
        }
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
    QPushButton* press = nullptr;
    QPushButton* other = nullptr;
    QCheckBox* check = nullptr;
    LinkButton* link = nullptr;
    std::map<const QAbstractButton*, int> presses;
};

// Return and Enter press the focused button, Space too, once however long the key is held, whichever
// road its events take; nothing else is pressed.
TEST_F(WindowKeysTest, TheFocusedButtonIsPressedOnceHoweverLongTheKeyIsHeld) {
    struct Case {
        const char* name;
        QAbstractButton* button;
        Qt::Key key;
        int repeats;
    };
    for (const auto& [road, roadName] : roads) {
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
            SCOPED_TRACE(std::string(c.name) + ", " + roadName);
            presses.clear();
            QAbstractButton* target = c.button;
            target->setFocus(Qt::TabFocusReason);
            typeKey(c.key, c.repeats, road);
            EXPECT_EQ(presses[target], 1);
            EXPECT_EQ(presses.size(), 1U) << "another button was pressed";
        }
    }
}

// A button that goes as it is pressed hands the focus on: the held key's repeats press nothing there, and
// the next press of the key does.
TEST_F(WindowKeysTest, TheButtonThatTakesTheFocusNextIsPressedByTheNextPressAlone) {
    QObject::connect(press, &QAbstractButton::clicked, press, [this] { press->hide(); });
    for (const auto& [road, roadName] : roads) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
            SCOPED_TRACE(std::string(key == Qt::Key_Return ? "Return, " : "Space, ") + roadName);
            presses.clear();
            press->show();
            press->setFocus(Qt::TabFocusReason);
            const HeldKey held(key, road);
            held.press();
            held.repeat(12);
            ASSERT_EQ(QApplication::focusWidget(), field);
            other->setFocus(Qt::TabFocusReason);
            held.repeat(12);
            held.letGo();
            EXPECT_EQ(presses[press], 1);
            EXPECT_EQ(presses[other], 0);
            typeKey(key, 0, road);
            EXPECT_EQ(presses[other], 1);
        }
    }
}

// In a field Return presses no button, and a held Space types a space each repeat, whichever road.
TEST_F(WindowKeysTest, AFieldKeepsItsKeys) {
    for (const auto& [road, roadName] : roads) {
        SCOPED_TRACE(roadName);
        field->clear();
        field->setFocus(Qt::TabFocusReason);
        typeKey(Qt::Key_Return, 5, road);
        typeKey(Qt::Key_Space, 3, road);
        EXPECT_TRUE(presses.empty());
        EXPECT_EQ(field->text(), QStringLiteral("    "));
    }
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

// One rule in every window: Return presses the focused button; on a choice, or where no button has the
// focus, a window with a default button presses its default (nothing while it is disabled), as the
// desktop's dialogs do, and a window without one presses the focused choice. A window without the keys is
// left to Qt.
TEST_F(WindowKeysTest, ReturnOnAChoicePressesTheDefaultWhereTheWindowHasOne) {
    QDialog dialog(window.get());
    auto* column = new QVBoxLayout(&dialog);
    auto* name = new QLineEdit(&dialog);
    auto* choice = counted(new QCheckBox(QStringLiteral("Notify"), &dialog));
    auto* segments =
        new SegmentedControl({QStringLiteral("Every few minutes"), QStringLiteral("Every day at")}, &dialog);
    counted(segments->button(0));
    auto* more = counted(new LinkButton(&dialog));
    more->setText(QStringLiteral("More"));
    auto* cancel = counted(new QPushButton(QStringLiteral("Cancel"), &dialog));
    cancel->setAutoDefault(false);
    auto* save = counted(new QPushButton(QStringLiteral("Save"), &dialog));
    save->setDefault(true);
    for (QWidget* control : std::initializer_list<QWidget*>{name, choice, segments, more, cancel, save}) {
        column->addWidget(control);
    }
    dialog.show();
    activate(dialog);
    EXPECT_TRUE(WindowKeys::covers(*cancel));

    // A window of the shell with a default, as the first run's "Let's go".
    auto welcome = WindowShell::make(QStringLiteral("Welcome"));
    auto* row = new QVBoxLayout(welcome.get());
    auto* welcomeChoice = counted(new QCheckBox(QStringLiteral("Open at login"), welcome.get()));
    auto* go = counted(new QPushButton(QStringLiteral("Let's go"), welcome.get()));
    go->setDefault(true);
    row->addWidget(welcomeChoice);
    row->addWidget(go);

    struct Case {
        const char* name;
        QWidget* shown;
        QWidget* focus;
        const QAbstractButton* pressed;
        bool defaultEnabled = true;
    };
    for (const Case& c : {
             Case{"a dialog's button", &dialog, cancel, cancel},
             Case{"a dialog's default", &dialog, save, save},
             Case{"a dialog's link", &dialog, more, more},
             Case{"a dialog's check box", &dialog, choice, save},
             Case{"a dialog's segment", &dialog, segments->button(0), save},
             Case{"a dialog's field", &dialog, name, save},
             Case{"a dialog's check box, its default disabled", &dialog, choice, nullptr, false},
             Case{"a window's check box", window.get(), check, check},
             Case{"a window's button", window.get(), press, press},
             Case{"a window with a default, its check box", welcome.get(), welcomeChoice, go},
         }) {
        SCOPED_TRACE(c.name);
        presses.clear();
        save->setEnabled(c.defaultEnabled);
        c.shown->show();
        activate(*c.shown);
        c.focus->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), c.focus);
        typeKey(Qt::Key_Return);
        if (c.pressed) {
            EXPECT_EQ(presses[c.pressed], 1);
        }
        EXPECT_EQ(presses.size(), c.pressed ? 1U : 0U) << "another button was pressed";
    }

    QWidget plain;
    EXPECT_FALSE(WindowKeys::covers(plain));
    EXPECT_FALSE(WindowKeys::covers(QDialog(&plain)));
}

// A held key that opened a dialog types nothing into it and presses nothing in it, though the dialog runs
// until it closes before the press returns; the next press there does.
TEST_F(WindowKeysTest, AHeldKeyReachesNothingInTheDialogItOpened) {
    const SaveDialog made = saveDialog();
    QDialog& dialog = *made.dialog;
    QLineEdit* name = made.name;
    QPushButton* save = made.save;
    Seen seen;
    std::unique_ptr<HeldKey> held;
    QObject::connect(press, &QAbstractButton::clicked, &dialog, [&] {
        QTimer::singleShot(0, &dialog, [&] {
            activate(dialog);
            name->setFocus(Qt::TabFocusReason);
            held->repeat(20);
            held->letGo();
            seen = {name->text(), presses[save]};
            typeKey(Qt::Key_Return);
            dialog.close();
        });
        dialog.exec();
    });
    for (const auto& [road, roadName] : roads) {
        // Where Qt makes the repeats itself, it stops them as the keyboard moves to another window.
        if (road == Repeats::marked) {
            continue;
        }
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
            SCOPED_TRACE(std::string(key == Qt::Key_Return ? "Return, " : "Space, ") + roadName);
            presses.clear();
            name->setText(QStringLiteral("card.png"));
            activate(*window);
            press->setFocus(Qt::TabFocusReason);
            held = std::make_unique<HeldKey>(key, road);
            held->press();
            EXPECT_EQ(presses[press], 1);
            EXPECT_EQ(seen.text, QStringLiteral("card.png"));
            EXPECT_EQ(seen.saves, 0);
            EXPECT_EQ(presses[save], 1) << "a new press in the dialog pressed nothing";
        }
    }
}

// The keyboard comes to the dialog a held key opened while the program is behind with the key's events: a
// key down as the dialog got the keyboard is held there, its repeats and release still to come however soon
// after it was let go, and they type and press nothing; a key let go before sent its release to the window
// the dialog blocks, and the next press in the dialog answers.
TEST_F(WindowKeysTest, AKeyDownAsTheDialogItOpenedGotTheKeyboardIsStillHeldThere) {
    const SaveDialog made = saveDialog();
    QDialog& dialog = *made.dialog;
    QLineEdit* name = made.name;
    QPushButton* save = made.save;
    Seen held, next;
    std::unique_ptr<HeldKey> key;
    Qt::Key code = Qt::Key_Space;
    bool downAsItCame = true;
    QObject::connect(press, &QAbstractButton::clicked, &dialog, [&] {
        QTimer::singleShot(0, &dialog, [&] {
            if (downAsItCame) {
                testing_support::typedKeyboard()->keyboardCameTo(*dialog.windowHandle());
                key->letGoElsewhere();
            } else {
                key->letGoElsewhere();
                testing_support::typedKeyboard()->keyboardCameTo(*dialog.windowHandle());
            }
            activate(dialog);
            name->setFocus(Qt::OtherFocusReason);
            // Nothing selected, for a new Space to type after the name.
            name->setCursorPosition(int(name->text().size()));
            if (downAsItCame) {
                key->repeat(5);
                key->letGo();
            }
            held = {name->text(), presses[save]};
            typeKey(code);
            next = {name->text(), presses[save]};
            dialog.close();
        });
        dialog.exec();
    });
    for (const auto& [road, roadName] : roads) {
        if (road == Repeats::marked) {
            continue;
        }
        // A key whose repeats come as release and press pairs is held no longer at its first release once the
        // server has it up: only one that comes as presses alone is still held when the server's word is late.
        for (const bool down : {true, false}) {
            if (down && road != Repeats::pressesOnly) {
                continue;
            }
            for (const Qt::Key pressed : {Qt::Key_Space, Qt::Key_Return}) {
                SCOPED_TRACE(std::string(pressed == Qt::Key_Return ? "Return, " : "Space, ") +
                             (down ? "down as the dialog got the keyboard, " : "let go before, ") + roadName);
                presses.clear();
                name->setText(QStringLiteral("card.png"));
                activate(*window);
                press->setFocus(Qt::TabFocusReason);
                code = pressed;
                downAsItCame = down;
                key = std::make_unique<HeldKey>(pressed, road);
                key->press();
                EXPECT_EQ(presses[press], 1);
                EXPECT_EQ(held.text, QStringLiteral("card.png"));
                EXPECT_EQ(held.saves, 0);
                if (pressed == Qt::Key_Space) {
                    EXPECT_EQ(next.text, QStringLiteral("card.png ")) << "a new Space in the field typed nothing";
                } else {
                    EXPECT_EQ(next.saves, 1) << "a new Return in the dialog pressed nothing";
                }
            }
        }
    }
}

// A key let go while another program had the keyboard, or while a window of the program that has closed
// since had it, sends its release there: back in the window, the next press presses. While the key is still
// down, its repeats there press nothing.
TEST_F(WindowKeysTest, AKeyLetGoWhileElsewhereIsOwnedNoLonger) {
    auto elsewhere = WindowShell::make(QStringLiteral("Elsewhere"), QSize(100, 100));
    const std::function<void()> toAnotherProgram = [this] {
        window->hide();
        if (!QTest::qWaitFor([] { return QGuiApplication::focusWindow() == nullptr; })) {
            ADD_FAILURE() << "the program kept the keyboard";
        }
    };
    const std::function<void()> toAnotherWindow = [&elsewhere] {
        elsewhere->show();
        activate(*elsewhere);
        elsewhere->hide();
    };
    for (const auto& [road, roadName] : roads) {
        for (const bool toProgram : {true, false}) {
            for (const bool letGo : {true, false}) {
                SCOPED_TRACE(std::string(toProgram ? "another program, " : "a window that closed, ") +
                             (letGo ? "let go there, " : "still held, ") + roadName);
                presses.clear();
                window->show();
                activate(*window);
                press->setFocus(Qt::TabFocusReason);
                const HeldKey held(Qt::Key_Return, road);
                held.press();
                if (toProgram) {
                    toAnotherProgram();
                } else {
                    toAnotherWindow();
                }
                if (letGo) {
                    held.letGoElsewhere();
                }
                window->show();
                activate(*window);
                press->setFocus(Qt::TabFocusReason);
                if (!letGo) {
                    held.repeat(12);
                    held.letGo();
                }
                EXPECT_EQ(presses[press], 1);
                typeKey(Qt::Key_Return, 0, road);
                EXPECT_EQ(presses[press], 2) << "the next press pressed nothing";
            }
        }
    }
}

// A key held on a button that opened a menu chooses nothing in it, a plain button's popup or a menu
// button's own; a new press chooses.
TEST_F(WindowKeysTest, AHeldKeyChoosesNothingInTheMenuItOpened) {
    QMenu menu(window.get());
    int chosen = 0;
    menu.addAction(QStringLiteral("Copy Image"), &menu, [&chosen] { ++chosen; });
    QObject::connect(press, &QPushButton::clicked, &menu, [this, &menu] {
        menu.popup(press->mapToGlobal(QPoint(0, press->height())));
        menu.setActiveAction(menu.actions().front());
    });
    auto* more = new MenuButton(window.get());
    window->layout()->addWidget(more);
    QMenu moreMenu(more);
    moreMenu.addAction(QStringLiteral("Roast card…"), &moreMenu, [&chosen] { ++chosen; });
    more->setMenu(&moreMenu);
    std::unique_ptr<HeldKey> heldOnMore;
    for (const auto& [road, roadName] : roads) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
            SCOPED_TRACE(std::string(key == Qt::Key_Return ? "Return, " : "Space, ") + roadName);
            presses.clear();
            chosen = 0;
            press->setFocus(Qt::TabFocusReason);
            typeKey(key, 12, road);
            EXPECT_EQ(presses[press], 1);
            EXPECT_TRUE(menu.isVisible());
            EXPECT_EQ(chosen, 0);
            typeKey(Qt::Key_Return);
            EXPECT_EQ(chosen, 1) << "a new press chooses";
            EXPECT_FALSE(menu.isVisible());

            // The menu button's menu runs until it closes before the press returns.
            int opened = 0;
            const QMetaObject::Connection watch =
                QObject::connect(&moreMenu, &QMenu::aboutToShow, &moreMenu, [&] {
                    ++opened;
                    QTimer::singleShot(0, &moreMenu, [&] {
                        heldOnMore->repeat(12);
                        heldOnMore->letGo();
                        EXPECT_EQ(chosen, 1);
                        typeKey(Qt::Key_Return);
                        // A fault fails the test instead of hanging it.
                        moreMenu.close();
                    });
                });
            activate(*window);
            more->setFocus(Qt::TabFocusReason);
            heldOnMore = std::make_unique<HeldKey>(key, road);
            heldOnMore->press();
            QObject::disconnect(watch);
            EXPECT_EQ(opened, 1);
            EXPECT_EQ(chosen, 2) << "a new press chooses in the menu button's menu";
            EXPECT_FALSE(moreMenu.isVisible());
            activate(*window);
        }
    }
}

} // namespace
} // namespace halvrick
