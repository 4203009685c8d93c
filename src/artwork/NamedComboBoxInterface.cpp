/*
 * Gives each named, non-editable QComboBox an accessible interface that reads it by its name and
 * reports the current choice both as its value and as read-only text. Once install() registers the
 * factory, Qt consults it when it builds an interface for a widget. The interface exposes the
 * popup list view as its single child, reports expanded or collapsed from that view's visibility,
 * and offers press and show-menu actions that open or close the popup. The text methods read only
 * currentText(): there is no caret, selection, geometry or attribute data.
 */
#include "artwork/NamedComboBoxInterface.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace halvrick {

namespace {

// Returning nullptr leaves the widget to Qt's default interface; editable boxes and boxes without
// an accessible name take that path.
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
    // A function-local static is initialised once, so repeated install() calls register the
    // factory only the first time.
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

void* NamedComboBoxInterface::interface_cast(QAccessible::InterfaceType type) {
    // Answering TextInterface with this object is what lets a screen reader fetch the current
    // choice as text.
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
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
    // Expanded tracks whether the popup view is on screen right now, so the state is recomputed on
    // every query.
    state.expanded = box().view()->isVisible();
    state.collapsed = !state.expanded;
    return state;
}

int NamedComboBoxInterface::childCount() const {
    return 1;
}

QAccessibleInterface* NamedComboBoxInterface::child(int index) const {
    // Index 0 is the popup list view; every other index has no child, which matches childCount()
    // returning 1.
    return index == 0 ? QAccessible::queryAccessibleInterface(box().view()) : nullptr;
}

int NamedComboBoxInterface::indexOfChild(const QAccessibleInterface* child) const {
    return child && child->object() == box().view() ? 0 : -1;
}

QStringList NamedComboBoxInterface::actionNames() const {
    QStringList names = QAccessibleWidget::actionNames();
    // A disabled box lists only the base actions, and doAction ignores press and show-menu while
    // it stays disabled.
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
        // Both actions toggle the popup: if the list is already showing, they close it.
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
        // Alt+Down is rendered as native text, so its modifier symbols follow the platform's
        // convention.
        return {QKeySequence(Qt::ALT | Qt::Key_Down).toString(QKeySequence::NativeText)};
    }
    return QAccessibleWidget::keyBindingsForAction(action);
}

// With no selection at all, both offsets are set to zero whatever index is asked for.
void NamedComboBoxInterface::selection(int, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
}

int NamedComboBoxInterface::selectionCount() const {
    return 0;
}

void NamedComboBoxInterface::addSelection(int, int) {}

void NamedComboBoxInterface::removeSelection(int) {}

void NamedComboBoxInterface::setSelection(int, int, int) {}

int NamedComboBoxInterface::cursorPosition() const {
    return 0;
}

void NamedComboBoxInterface::setCursorPosition(int) {}

QString NamedComboBoxInterface::text(int startOffset, int endOffset) const {
    // The offsets are half-open: for "Large", (1, 3) gives "ar".
    return box().currentText().mid(startOffset, endOffset - startOffset);
}

int NamedComboBoxInterface::characterCount() const {
    // QString::size() is a qsizetype and is narrowed to the int the interface returns.
    return static_cast<int>(box().currentText().size());
}

QRect NamedComboBoxInterface::characterRect(int) const {
    return {};
}

int NamedComboBoxInterface::offsetAtPoint(const QPoint&) const {
    return -1;
}

void NamedComboBoxInterface::scrollToSubstring(int, int) {}

QString NamedComboBoxInterface::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = offset;
    return {};
}

} // namespace halvrick
