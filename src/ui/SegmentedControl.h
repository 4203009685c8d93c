#pragma once

#include <QStringList>
#include <QToolButton>
#include <QWidget>

class QButtonGroup;

namespace halvrick {

// One option of a SegmentedControl. A class of its own so that a screen reader gets it as a radio button.
class SegmentButton : public QToolButton {
    Q_OBJECT

public:
    using QToolButton::QToolButton;
};

// A row of mutually exclusive options, one always chosen. A screen reader hears a group of radio buttons
// named by the control's accessible name (the title of its row); as in a radio group, Tab stops only at
// the chosen option and the arrow keys move the choice.
class SegmentedControl : public QWidget {
    Q_OBJECT

public:
    explicit SegmentedControl(const QStringList& labels, QWidget* parent = nullptr);

    int currentIndex() const;
    // Emits nothing: only the user's choice does.
    void setCurrentIndex(int index);
    QToolButton* button(int index) const;
    int count() const;

signals:
    // The user chose another option.
    void currentChanged(int index);

private:
    QButtonGroup* group_;
};

} // namespace halvrick
