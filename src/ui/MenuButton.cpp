#include "ui/MenuButton.h"

#include "ui/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace halvrick {

namespace {

// Qt's own interface for a tool button offers no press on an instant popup and shows no menu for its
// show-menu action, though it reports success.
class MenuButtonInterface final : public QAccessibleWidget {
public:
    explicit MenuButtonInterface(MenuButton* button) : QAccessibleWidget(button, QAccessible::ButtonMenu) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.pressed = button().isDown();
        return state;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction(), showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction() || action == showMenuAction()) {
            button().openMenuLater();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    MenuButton& button() const { return *static_cast<MenuButton*>(widget()); }
};

QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className == QLatin1String(MenuButton::staticMetaObject.className())) {
        return new MenuButtonInterface(static_cast<MenuButton*>(object));
    }
    return nullptr;
}

} // namespace

MenuButton::MenuButton(QWidget* parent) : QToolButton(parent) {
    static const bool readable = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    (void)readable;
    setPopupMode(QToolButton::InstantPopup);
}

void MenuButton::openMenuLater() {
    if (!isEnabled() || !menu()) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isEnabled() && menu() && !menu()->isVisible()) {
                readyMenu();
                showMenu();
            }
        },
        Qt::QueuedConnection);
}

void MenuButton::keyPressEvent(QKeyEvent* event) {
    // Space opens it as a press does; Return and Down are what a menu button answers to besides.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        if (menu() && !event->isAutoRepeat()) {
            event->accept();
            readyMenu();
            showMenu();
            return;
        }
        break;
    case Qt::Key_Space:
        if (menu() && !event->isAutoRepeat()) {
            readyMenu();
        }
        break;
    default:
        break;
    }
    QToolButton::keyPressEvent(event);
}

void MenuButton::readyMenu() {
    if (menu()) {
        openByKeys(*menu(), *this);
    }
}

void MenuButton::openByKeys(QMenu& opening, QWidget& opener) {
    // A menu opened by exec() runs its own event loop: this runs inside it, once the menu shows. Making an
    // item current tells a reader the menu's focus is on it.
    QMetaObject::invokeMethod(
        &opening,
        [menu = QPointer<QMenu>(&opening)] {
            if (!menu || !menu->isVisible() || menu->activeAction()) {
                return;
            }
            for (QAction* action : menu->actions()) {
                if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
                    menu->setActiveAction(action);
                    return;
                }
            }
        },
        Qt::QueuedConnection);
    // Qt gives the focus back to a button that kept it without telling anyone; by then the menu is gone.
    QObject::connect(
        &opening, &QMenu::aboutToHide, &opener,
        [&opener] {
            QTimer::singleShot(0, &opener, [&opener] {
                if (opener.hasFocus()) {
                    Accessibility::sayFocus(opener);
                }
            });
        },
        Qt::SingleShotConnection);
}

} // namespace halvrick
