#pragma once

#include "core/Reminder.h"
#include "ui/WrappedLabel.h"

#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace halvrick {

class SettingsStore;

// One reminder in the Focus pane: its switch, labelled by the first lines of the reminder's text and its
// schedule, "Edit" and delete, each named after the reminder for a screen reader. The switch (or a click on
// its label) and delete write to the store at once; "Edit" hands the reminder to `onEdit`.
class ReminderRow : public QWidget {
public:
    ReminderRow(Reminder reminder, SettingsStore& settings, std::function<void(const Reminder&)> onEdit,
                QWidget* parent = nullptr);

    const Reminder& reminder() const { return reminder_; }
    // Shows the reminder as stored now, in place: the focus stays where it is. Writes nothing. For a
    // change of its switch alone: lines of another height would not reach the pane's layout at once.
    void setReminder(Reminder reminder);
    // The row's Tab stops in screen order: the switch, "Edit", delete.
    std::array<QWidget*, 3> controls() const;
    QCheckBox* enabledSwitch() const { return enabled_; }
    WrappedLabel* textLabel() const { return text_; }
    QLabel* summaryLabel() const { return summary_; }
    QPushButton* editButton() const { return edit_; }
    QToolButton* deleteButton() const { return delete_; }

private:
    void showReminder();

    Reminder reminder_;
    QCheckBox* enabled_;
    WrappedLabel* text_;
    QLabel* summary_;
    QPushButton* edit_;
    QToolButton* delete_;
};

} // namespace halvrick
