#include "ui/ReturnKey.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace halvrick::ReturnKey {

bool is(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier &&
           !event.isAutoRepeat();
}

bool pressFocusedButton(const QWidget& area) {
    // The window's focus is where its keys go.
    auto* button = qobject_cast<QAbstractButton*>(area.window()->focusWidget());
    if (!button || !area.isAncestorOf(button) || !button->isEnabled()) {
        return false;
    }
    button->click();
    return true;
}

} // namespace halvrick::ReturnKey
