#pragma once

#include <QAccessibleWidget>

class QAbstractSpinBox;
class QLineEdit;

namespace halvrick {

// What a screen reader gets of the settings' number and time fields. Increase and Decrease step the
// field as its arrow keys do, and the value interface gives the range the arrows keep and their step, so
// a reader that steps by the value interface stays in that range too; Qt's own would step by a tenth of
// the typing range. The text is the field's line, read and edited. A field that is disabled or read-only
// takes nothing through any of them. Main thread only.
class StepFieldInterface : public QAccessibleWidget,
                           public QAccessibleValueInterface,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    // From this call on, every BoundedStepSpinBox and QTimeEdit reads through this interface; before the
    // first of them is asked for. A second call does nothing.
    static void install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;

    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

protected:
    // The values the arrows reach, in the field's whole units.
    struct Range {
        int minimum;
        int maximum;
        int step;
    };

    explicit StepFieldInterface(QAbstractSpinBox* field);

    QAbstractSpinBox& field() const;
    virtual Range range() const = 0;
    virtual int value() const = 0;
    // `value` is within the range.
    virtual void setValue(int value) = 0;
    // The line's text was edited through this interface.
    virtual void edited() {}

private:
    // Enabled and not read-only: the person may change the value.
    bool takesInput() const;
    // The line the field is typed into, which Qt gives no interface of its own.
    QLineEdit& line() const;
    // What an edit through this interface leaves in the line, taken as typing is.
    void setLineText(const QString& text);
};

} // namespace halvrick
