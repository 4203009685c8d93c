/*
 * Builds a row of checkable tool buttons held in an exclusive QButtonGroup, with each button's id
 * equal to its label's index, and installs an accessibility factory so a screen reader meets a
 * grouping of radio buttons. The constructor checks the first option and makes focus follow the
 * check, so Tab lands only on the chosen option. The group's toggles become currentChanged, while
 * setCurrentIndex blocks the group so a change made by code emits nothing.
 */
#include "ui/SegmentedControl.h"

#include "ui/PressableButtonInterface.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace halvrick {

namespace {

class SegmentInterface final : public PressableButtonInterface {
public:
    explicit SegmentInterface(SegmentButton* button)
        : PressableButtonInterface(button, QAccessible::RadioButton) {}

    // The checked flag is read from the button on every query, so a reader always hears the
    // option's current state.
    QAccessible::State state() const override {
        QAccessible::State state = PressableButtonInterface::state();
        state.checkable = true;
        state.checked = button().isChecked();
        return state;
    }
};

// Qt asks each installed factory by class name; nullptr leaves the object to the other factories,
// and only these exact class names match, not subclasses.
QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className == QLatin1String(SegmentButton::staticMetaObject.className())) {
        return new SegmentInterface(static_cast<SegmentButton*>(object));
    }
    if (className == QLatin1String(SegmentedControl::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    }
    return nullptr;
}

} // namespace

SegmentedControl::SegmentedControl(const QStringList& labels, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    // A function-local static runs its initializer once per process, so the factory is installed
    // once however many controls are made.
    static const bool readable = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    (void)readable;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    group_->setExclusive(true);
    for (int i = 0; i < labels.size(); ++i) {
        auto* option = new SegmentButton(this);
        option->setText(labels[i]);
        option->setCheckable(true);
        // The arrow keys reach the options Tab passes over.
        option->setAutoExclusive(true);
        option->setFocusPolicy(Qt::NoFocus);
        option->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        option->setAccessibleName(labels[i]);
        // Only the checked option takes StrongFocus: when an arrow key moves the check, the old
        // option drops out of the Tab chain and the new one joins it.
        connect(option, &QToolButton::toggled, option,
                [option](bool chosen) { option->setFocusPolicy(chosen ? Qt::StrongFocus : Qt::NoFocus); });
        group_->addButton(option, i);
        row->addWidget(option);
    }
    // With no labels nothing is checked and currentIndex returns -1.
    if (!labels.isEmpty()) {
        group_->button(0)->setChecked(true);
    }
    // The option that becomes checked is the choice, however it was checked (a click, an arrow key, a
    // reader's action); a click on the option already chosen changes nothing and says nothing.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // idToggled also fires for the option losing its check; filtering on checked makes one
        // change emit once.
        if (checked) {
            emit currentChanged(id);
        }
    });
}

int SegmentedControl::currentIndex() const {
    return group_->checkedId();
}

void SegmentedControl::setCurrentIndex(int index) {
    if (QAbstractButton* option = group_->button(index)) {
        // Blocks only the group's signals: the button's own toggled still runs, so focus still
        // follows the check. An unknown index finds no button and changes nothing.
        const QSignalBlocker blocker(group_);
        option->setChecked(true);
    }
}

// Null for an index with no option.
QToolButton* SegmentedControl::button(int index) const {
    return static_cast<QToolButton*>(group_->button(index));
}

int SegmentedControl::count() const {
    return static_cast<int>(group_->buttons().size());
}

} // namespace halvrick
