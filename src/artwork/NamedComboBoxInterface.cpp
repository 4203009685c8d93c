#include "artwork/NamedComboBoxInterface.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace halvrick {

namespace {

QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className == QLatin1String("QComboBox")) {
        auto* box = static_cast<QComboBox*>(object);
        if (!box->accessibleName().isEmpty() && !box->isEditable()) {
            return new NamedComboBoxInterface(box);
        }
    }
    return nullptr;
}

} // namespace

void NamedComboBoxInterface::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    (void)installed;
}

NamedComboBoxInterface::NamedComboBoxInterface(QComboBox* box)
    : QAccessibleWidget(box, QAccessible::ComboBox) {}

QComboBox& NamedComboBoxInterface::box() const {
    return *static_cast<QComboBox*>(widget());
}

QString NamedComboBoxInterface::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) {
        return box().currentText();
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State NamedComboBoxInterface::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = box().view()->isVisible();
    state.collapsed = !state.expanded;
    return state;
}

int NamedComboBoxInterface::childCount() const {
    return 1;
}

QAccessibleInterface* NamedComboBoxInterface::child(int index) const {
    return index == 0 ? QAccessible::queryAccessibleInterface(box().view()) : nullptr;
}

int NamedComboBoxInterface::indexOfChild(const QAccessibleInterface* child) const {
    return child && child->object() == box().view() ? 0 : -1;
}

QStringList NamedComboBoxInterface::actionNames() const {
    QStringList names = QAccessibleWidget::actionNames();
    if (box().isEnabled()) {
        names << pressAction() << showMenuAction();
    }
    return names;
}

void NamedComboBoxInterface::doAction(const QString& action) {
    if (action == pressAction() || action == showMenuAction()) {
        if (!box().isEnabled()) {
            return;
        }
        if (box().view()->isVisible()) {
            box().hidePopup();
        } else {
            box().showPopup();
        }
        return;
    }
    QAccessibleWidget::doAction(action);
}

QStringList NamedComboBoxInterface::keyBindingsForAction(const QString& action) const {
    if (action == showMenuAction()) {
        return {QKeySequence(Qt::ALT | Qt::Key_Down).toString(QKeySequence::NativeText)};
    }
    return QAccessibleWidget::keyBindingsForAction(action);
}

} // namespace halvrick
