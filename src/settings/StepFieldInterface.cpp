/*
 * Gives screen readers a value, text and editable-text view of the settings' number and time
 * fields. A factory, registered with QAccessible once, builds a NumberFieldInterface for a
 * BoundedStepSpinBox and a TimeFieldInterface for a QTimeEdit. Both derive from
 * StepFieldInterface, which does the shared work and asks the subclass only for range, value,
 * setValue and edited. Text calls act on the field's inner QLineEdit. Every action and write first
 * checks takesInput, so a disabled or read-only field ignores them.
 */
#include "settings/StepFieldInterface.h"

#include "settings/BoundedStepSpinBox.h"
#include "settings/TimeOfDay.h"

#include <QAbstractSpinBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTimeEdit>
#include <algorithm>
#include <cmath>

namespace halvrick {

namespace {

// 1440 minutes, so a time field's range is 0 to 1439.
constexpr int minutesPerDay = 24 * 60;
// The space a line edit leaves on each side of its text.
constexpr int lineMargin = 2;

class NumberFieldInterface final : public StepFieldInterface {
public:
    explicit NumberFieldInterface(BoundedStepSpinBox* field) : StepFieldInterface(field) {}

protected:
    Range range() const override {
        const auto& box = number();
        // The range is the box's own step bounds and single step, in the units the box shows.
        return {box.stepMinimum(), box.stepMaximum(), box.singleStep()};
    }
    int value() const override { return number().value(); }
    void setValue(int value) override { number().setValue(value); }
    // Text edited through the interface is passed to the box as if it were typed.
    void edited() override { number().textTyped(); }

private:
    BoundedStepSpinBox& number() const { return static_cast<BoundedStepSpinBox&>(field()); }
};

// A time of day reads as the minute of the day; Increase and Decrease step the part the cursor is in.
class TimeFieldInterface final : public StepFieldInterface {
public:
    explicit TimeFieldInterface(QTimeEdit* field) : StepFieldInterface(field) {}

protected:
    // A time field always steps by one minute in the value interface.
    Range range() const override { return {0, minutesPerDay - 1, 1}; }
    int value() const override { return TimeOfDay::minuteOf(time().time()); }
    // Divides the minute of the day back into hours and minutes: 615 becomes 10:15.
    void setValue(int value) override { time().setTime(QTime(value / 60, value % 60)); }

private:
    QTimeEdit& time() const { return static_cast<QTimeEdit&>(field()); }
};

// Asked with the name of each class of the object from its own up; neither class below declares one of
// its own, so a BoundedStepSpinBox is asked for as a QSpinBox.
QAccessibleInterface* factory(const QString& className, QObject* object) {
    // A dynamic_cast, because any plain QSpinBox is also asked for by this name. Other spin boxes
    // get null here and fall back to Qt's default interface.
    if (className == QLatin1String("QSpinBox")) {
        if (auto* field = dynamic_cast<BoundedStepSpinBox*>(object)) {
            return new NumberFieldInterface(field);
        }
    }
    if (className == QLatin1String("QTimeEdit")) {
        // The class name assures the object is a QTimeEdit, so a static_cast is enough.
        return new TimeFieldInterface(static_cast<QTimeEdit*>(object));
    }
    return nullptr;
}

} // namespace

void StepFieldInterface::install() {
    // A function-local static is initialised only once, so the factory is installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    (void)installed;
}

StepFieldInterface::StepFieldInterface(QAbstractSpinBox* field)
    : QAccessibleWidget(field, QAccessible::SpinBox) {}

QAbstractSpinBox& StepFieldInterface::field() const {
    return *static_cast<QAbstractSpinBox*>(widget());
}

// The value, text and editable-text interfaces are served by this object; any other type is left
// to the base.
void* StepFieldInterface::interface_cast(QAccessible::InterfaceType type) {
    switch (type) {
    case QAccessible::ValueInterface:
        return static_cast<QAccessibleValueInterface*>(this);
    case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface*>(this);
    case QAccessible::EditableTextInterface:
        return static_cast<QAccessibleEditableTextInterface*>(this);
    default:
        return QAccessibleWidget::interface_cast(type);
    }
}

QString StepFieldInterface::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) {
        // The value text is what the field shows, prefix and suffix included.
        return field().text();
    }
    return QAccessibleWidget::text(t);
}

QStringList StepFieldInterface::actionNames() const {
    QStringList names = QAccessibleWidget::actionNames();
    // The step actions are offered only while the field takes input.
    if (takesInput()) {
        names << increaseAction() << decreaseAction();
    }
    return names;
}

void StepFieldInterface::doAction(const QString& action) {
    if (action == increaseAction()) {
        // Checked again, because an action may be asked for after the field became disabled.
        if (takesInput()) {
            field().stepUp();
        }
    } else if (action == decreaseAction()) {
        if (takesInput()) {
            field().stepDown();
        }
    } else {
        QAccessibleWidget::doAction(action);
    }
}

QStringList StepFieldInterface::keyBindingsForAction(const QString& action) const {
    if (action == increaseAction()) {
        return {QKeySequence(Qt::Key_Up).toString(QKeySequence::NativeText)};
    }
    if (action == decreaseAction()) {
        return {QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText)};
    }
    return QAccessibleWidget::keyBindingsForAction(action);
}

QVariant StepFieldInterface::currentValue() const {
    // The value is in whole units: a time of 9:30 reads as 570.
    return value();
}

void StepFieldInterface::setCurrentValue(const QVariant& wanted) {
    bool readable = false;
    // Any variant that converts to a finite double is accepted.
    const double number = wanted.toDouble(&readable);
    if (!readable || !std::isfinite(number) || !takesInput()) {
        return;
    }
    const Range within = range();
    // The number is rounded before clamping: on a time field, 1500.4 rounds to 1500 and clamps to
    // 1439, which is 23:59.
    setValue(static_cast<int>(std::clamp<double>(std::round(number), within.minimum, within.maximum)));
}

QVariant StepFieldInterface::maximumValue() const {
    return range().maximum;
}

QVariant StepFieldInterface::minimumValue() const {
    return range().minimum;
}

QVariant StepFieldInterface::minimumStepSize() const {
    return range().step;
}

QLineEdit& StepFieldInterface::line() const {
    return *field().findChild<QLineEdit*>();
}

void StepFieldInterface::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    // A line edit holds a single selection, so only index 0 has one.
    if (selectionIndex == 0 && line().hasSelectedText()) {
        *startOffset = line().selectionStart();
        *endOffset = line().selectionEnd();
    }
}

int StepFieldInterface::selectionCount() const {
    return line().hasSelectedText() ? 1 : 0;
}

void StepFieldInterface::addSelection(int startOffset, int endOffset) {
    // Adding a selection replaces the current one.
    setSelection(0, startOffset, endOffset);
}

void StepFieldInterface::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) {
        line().deselect();
    }
}

void StepFieldInterface::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0) {
        // The end offset is turned into a length: offsets 2 to 5 select three characters.
        line().setSelection(startOffset, endOffset - startOffset);
    }
}

int StepFieldInterface::cursorPosition() const {
    return line().cursorPosition();
}

void StepFieldInterface::setCursorPosition(int position) {
    line().setCursorPosition(position);
}

QString StepFieldInterface::text(int startOffset, int endOffset) const {
    // Reads the text as shown; mid() tolerates offsets past the end.
    return line().displayText().mid(startOffset, endOffset - startOffset);
}

int StepFieldInterface::characterCount() const {
    return static_cast<int>(line().displayText().size());
}

QRect StepFieldInterface::characterRect(int offset) const {
    const QString shown = line().displayText();
    // An offset outside the shown text gives an empty rect.
    if (offset < 0 || offset >= shown.size()) {
        return {};
    }
    // Where the line draws it: a number fits its field, so the line never scrolls it.
    const QFontMetrics metrics = line().fontMetrics();
    const QRect room = line().contentsRect().adjusted(lineMargin, 0, -lineMargin, 0);
    const int width = metrics.horizontalAdvance(shown);
    int left = room.left();
    if (line().alignment() & Qt::AlignRight) {
        // Right-aligned text ends at the room's right edge: with a right edge at 99 and a text
        // width of 30, it starts at 70.
        left = room.right() + 1 - width;
    } else if (line().alignment() & Qt::AlignHCenter) {
        left = room.left() + (room.width() - width) / 2;
    }
    const QRect inLine(left + metrics.horizontalAdvance(shown.left(offset)), room.top(),
                       metrics.horizontalAdvance(shown.at(offset)), room.height());
    // Mapped to global coordinates, which is what the text interface reports.
    return QRect(line().mapToGlobal(inLine.topLeft()), inLine.size());
}

int StepFieldInterface::offsetAtPoint(const QPoint& point) const {
    // The point arrives in global coordinates and is mapped into the line before looking up the
    // cursor position.
    return line().cursorPositionAt(line().mapFromGlobal(point));
}

void StepFieldInterface::scrollToSubstring(int startIndex, int endIndex) {
    // Moving the cursor to the end and then to the start makes the line scroll to bring the range
    // into view.
    line().setCursorPosition(endIndex);
    line().setCursorPosition(startIndex);
}

QString StepFieldInterface::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = offset;
    return {};
}

bool StepFieldInterface::takesInput() const {
    return field().isEnabled() && !field().isReadOnly();
}

void StepFieldInterface::setLineText(const QString& text) {
    // The whole line is replaced, then edited() lets the field treat the text as typed; the time
    // field's edited() does nothing.
    line().setText(text);
    edited();
}

void StepFieldInterface::deleteText(int startOffset, int endOffset) {
    if (takesInput()) {
        // The edit is made on a copy of the line's text, and the result is set in one step.
        setLineText(line().text().remove(startOffset, endOffset - startOffset));
    }
}

void StepFieldInterface::insertText(int offset, const QString& text) {
    if (takesInput()) {
        setLineText(line().text().insert(offset, text));
    }
}

void StepFieldInterface::replaceText(int startOffset, int endOffset, const QString& text) {
    if (takesInput()) {
        setLineText(line().text().replace(startOffset, endOffset - startOffset, text));
    }
}

} // namespace halvrick
