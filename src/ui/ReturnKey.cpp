#include "ui/ReturnKey.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>

namespace halvrick::ReturnKey {

namespace {

// The enabled button inside `area` that holds its window's focus, where its keys go.
QAbstractButton* focusedButton(const QWidget& area) {
    auto* button = qobject_cast<QAbstractButton*>(area.window()->focusWidget());
    return button && area.isAncestorOf(button) && button->isEnabled() ? button : nullptr;
}

// The button a dialog presses for Return: shown, marked as the default, of this window and not of one
// it opened.
QPushButton* defaultButton(const QWidget& window) {
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isVisible() && button->window() == &window) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

bool is(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier &&
           !event.isAutoRepeat();
}

bool pressFocusedButton(const QWidget& area) {
    QAbstractButton* button = focusedButton(area);
    if (!button) {
        return false;
    }
    button->click();
    return true;
}

bool answerInWindow(const QWidget& window) {
    QAbstractButton* focused = focusedButton(window);
    // A choice is made with Space or a click; Return confirms the window, where it has something to confirm.
    if (focused && !focused->isCheckable()) {
        focused->click();
        return true;
    }
    if (QPushButton* fallback = defaultButton(window)) {
        if (fallback->isEnabled()) {
            fallback->click();
        }
        return true;
    }
    if (focused) {
        focused->click();
        return true;
    }
    return false;
}

} // namespace halvrick::ReturnKey
