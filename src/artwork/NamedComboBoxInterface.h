#pragma once

#include <QAccessibleWidget>

class QComboBox;

namespace halvrick {

// The accessible interface of a drop-down given a name: Qt's own reads a drop-down on Linux by its current
// choice, so that several read alike and none says what it chooses. This one reads by the name, the current
// choice being its value and its text: AT-SPI carries no value text for a drop-down, but its text it does.
// Press and ShowMenu open the list, which is its one child. Main thread only.
class NamedComboBoxInterface : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // From this call on, every QComboBox with an accessible name reads through this interface; before the
    // first is asked for. A second call does nothing.
    static void install();

    explicit NamedComboBoxInterface(QComboBox* box);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

    // The current choice, read only.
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

private:
    QComboBox& box() const;
};

} // namespace halvrick
