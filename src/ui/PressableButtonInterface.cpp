/*
 * Puts a press action first in the button's action list and answers it by clicking the button when
 * it is enabled; every other action goes to Qt's widget interface.
 */
#include "ui/PressableButtonInterface.h"

namespace halvrick {

PressableButtonInterface::PressableButtonInterface(QAbstractButton* button, QAccessible::Role role)
    : QAccessibleWidget(button, role) {}

QStringList PressableButtonInterface::actionNames() const {
    return QStringList(pressAction()) + QAccessibleWidget::actionNames();
}

void PressableButtonInterface::doAction(const QString& action) {
    if (action == pressAction()) {
        if (button().isEnabled()) {
            button().click();
        }
        return;
    }
    QAccessibleWidget::doAction(action);
}

} // namespace halvrick
