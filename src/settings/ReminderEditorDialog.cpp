/*
 * Edits a reminder's text and schedule in a window-modal dialog. All input goes into state_, a
 * ReminderEditorState seeded from the reminder. Each control writes its own field there and,
 * except for the time field, calls showKind. showKind shows the schedule page for state_.kind and
 * enables Save according to canSave. accept closes the dialog only when canSave passes, and both
 * schedule pages are built up front, so typed minutes and a picked time survive switching kinds.
 */
#include "settings/ReminderEditorDialog.h"

#include "settings/BoundedStepSpinBox.h"
#include "settings/SettingsForm.h"
#include "settings/TimeOfDay.h"
#include "ui/SegmentedControl.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace halvrick {

namespace {

constexpr int contentWidth = 360;
constexpr int padding = 20;
constexpr int spacing = 14;
// Any number can be typed, so that 0 or less shows why "Save" is off and a long interval is kept.
constexpr int typingLimit = 99999;
constexpr int stepMaximum = 1440;

} // namespace

ReminderEditorDialog::ReminderEditorDialog(const Reminder& reminder, QWidget* parent)
    : QDialog(parent), state_(ReminderEditorState::editing(reminder)) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Reminder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    // The dialog takes its layout's size, and the stacked widget sizes to its larger page, so
    // switching kinds doesn't resize the window.
    column->setSizeConstraint(QLayout::SetFixedSize);

    QLabel* title = Theme::label(this, TextStyle::headline);
    title->setText(QStringLiteral("Remind me to…"));
    column->addWidget(title);

    text_ = new QLineEdit(this);
    text_->setPlaceholderText(QStringLiteral("Drink water"));
    text_->setText(QString::fromStdString(state_.draft.text));
    text_->setFixedWidth(contentWidth);
    // The title labels the text field, so a screen reader names the field by it.
    title->setBuddy(text_);
    column->addWidget(text_);

    kind_ = new SegmentedControl({QStringLiteral("Every few minutes"), QStringLiteral("Every day at")}, this);
    // The row shows no title; a screen reader still hears what the choice is about.
    kind_->setAccessibleName(QStringLiteral("Schedule"));
    column->addWidget(kind_);

    schedule_ = new QStackedWidget(this);
    auto* every = new QWidget(schedule_);
    auto* everyRow = new QHBoxLayout(every);
    everyRow->setContentsMargins(0, 0, 0, 0);
    auto* everyLabel = new QLabel(QStringLiteral("Every"), every);
    everyRow->addWidget(everyLabel);
    minutes_ = new BoundedStepSpinBox(-typingLimit, typingLimit, 1, stepMaximum, 5, every);
    // state_.minutes is a 64-bit value; clamping it before the int cast keeps a value like 200000
    // from overflowing and shows it as 99999.
    minutes_->setValue(static_cast<int>(std::clamp<std::int64_t>(state_.minutes, -typingLimit, typingLimit)));
    everyRow->addWidget(minutes_);
    auto* unit = new QLabel(QStringLiteral("min at the computer"), every);
    everyRow->addWidget(unit);
    SettingsForm::readAsPhrase(*everyLabel, *minutes_, *unit);
    everyRow->addStretch(1);
    schedule_->addWidget(every);

    auto* daily = new QWidget(schedule_);
    auto* dailyRow = new QHBoxLayout(daily);
    dailyRow->setContentsMargins(0, 0, 0, 0);
    auto* at = new QLabel(QStringLiteral("At"), daily);
    dailyRow->addWidget(at);
    time_ = TimeOfDay::makeEdit(daily);
    at->setBuddy(time_);
    TimeOfDay::show(*time_, state_.minuteOfDay);
    dailyRow->addWidget(time_);
    dailyRow->addStretch(1);
    schedule_->addWidget(daily);
    column->addWidget(schedule_);

    auto* buttons = new QHBoxLayout;
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // Only Save is the default button, so Enter goes to Save and through accept's check, never to
    // Cancel.
    cancel_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    save_ = new QPushButton(QStringLiteral("Save"), this);
    save_->setDefault(true);
    buttons->addWidget(save_);
    column->addLayout(buttons);

    connect(text_, &QLineEdit::textChanged, this, [this](const QString& text) {
        state_.draft.text = text.toStdString();
        showKind();
    });
    connect(kind_, &SegmentedControl::currentChanged, this, [this](int index) {
        // Index 0 is "Every few minutes", matching the order in which the picker's labels were
        // given.
        state_.kind = index == 0 ? ReminderEditorState::Kind::every : ReminderEditorState::Kind::daily;
        showKind();
    });
    // "Save" follows the interval once it is typed in full, not each half-typed number on the way.
    connect(minutes_, &QSpinBox::valueChanged, this, [this](int value) {
        state_.minutes = value;
        showKind();
    });
    connect(time_, &QTimeEdit::timeChanged, this, [this](QTime time) {
        // Stores the minute of the day but leaves Save's state as it is, unlike the other fields.
        state_.minuteOfDay = TimeOfDay::minuteOf(time);
    });
    // Cancel, like Escape, closes the dialog through reject with no check.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &ReminderEditorDialog::accept);
    // Brings the picker, the shown page and Save in line with the reminder as loaded.
    showKind();
}

// Overrides QDialog::accept, so the Save button and Enter both keep the dialog open while the
// draft fails canSave.
void ReminderEditorDialog::accept() {
    if (canSave(state_)) {
        QDialog::accept();
    }
}

void ReminderEditorDialog::showKind() {
    const bool every = state_.kind == ReminderEditorState::Kind::every;
    // Also sets the picker, so it matches state_.kind after construction as well as after a pick.
    kind_->setCurrentIndex(every ? 0 : 1);
    schedule_->setCurrentIndex(every ? 0 : 1);
    save_->setEnabled(canSave(state_));
}

} // namespace halvrick
