/*
 * A tool button whose clicks flip an expanded flag, with its arrow pointing right when closed and
 * down when open. The first button constructed registers an accessibility factory that reads each
 * such button as an expandable push button, expanded or collapsed, named by its shown text when it
 * has no name of its own. Each click goes through setExpanded, which posts a state-change event
 * and emits expandedChanged. It then announces the state word through a temporary
 * AccessibleAnnouncer, whose notification child stays with the button after the announcer is gone.
 */
#include "ui/DisclosureButton.h"

#include "model/Copy.h"
#include "ui/Announcer.h"
#include "ui/PressableButtonInterface.h"

#include <QAccessible>

namespace halvrick {

namespace {

class DisclosureInterface final : public PressableButtonInterface {
public:
    explicit DisclosureInterface(DisclosureButton* button)
        : PressableButtonInterface(button, QAccessible::PushButton) {}

    QAccessible::State state() const override {
        QAccessible::State state = PressableButtonInterface::state();
        // Expanded and collapsed are always set opposite to each other, from the button's current
        // flag.
        state.expandable = true;
        state.expanded = button().isExpanded();
        state.collapsed = !button().isExpanded();
        return state;
    }
    // The title the button shows, unless it was given a name of its own.
    QString text(QAccessible::Text kind) const override {
        const QString text = PressableButtonInterface::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) {
            return button().text();
        }
        return text;
    }

private:
    DisclosureButton& button() const { return *static_cast<DisclosureButton*>(widget()); }
};

QAccessibleInterface* factory(const QString& className, QObject* object) {
    // Only objects whose class name is exactly DisclosureButton's get this interface; every other
    // class is left to the other factories.
    if (className == QLatin1String(DisclosureButton::staticMetaObject.className())) {
        return new DisclosureInterface(static_cast<DisclosureButton*>(object));
    }
    return nullptr;
}

} // namespace

DisclosureButton::DisclosureButton(QWidget* parent) : QToolButton(parent) {
    // The static local registers the factory once per process, on the first construction.
    static const bool readable = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    (void)readable;
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setArrowType(Qt::RightArrow);
    connect(this, &QToolButton::clicked, this, [this] {
        // setExpanded runs before the announcement, so the word spoken matches the new state.
        setExpanded(!expanded_);
        // Qt's bridge relays no change of the expanded state: the person who opened or closed it hears the word.
        const std::string_view word = Copy::disclosureState(expanded_);
        AccessibleAnnouncer(*this).announce(QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())));
    });
}

void DisclosureButton::setExpanded(bool expanded) {
    // Setting the current value does nothing: no arrow change, no event and no signal.
    if (expanded == expanded_) {
        return;
    }
    expanded_ = expanded;
    setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    QAccessible::State changed;
    // Both flags are marked as changed, since one turns on as the other turns off.
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    // Emitted after the accessibility event, for a click and for a direct call alike.
    emit expandedChanged(expanded);
}

} // namespace halvrick
