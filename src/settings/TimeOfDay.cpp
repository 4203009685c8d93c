/*
 * Helpers for the settings' time-of-day fields, shown as hours and minutes in the locale's short
 * time format. makeEdit installs the accessibility factory before it creates the field, so the
 * field's interface comes from StepFieldInterface. show() bounds the minute and sets it without
 * emitting signals.
 */
#include "settings/TimeOfDay.h"

#include "model/SettingsStore.h"
#include "settings/StepFieldInterface.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace halvrick::TimeOfDay {

QString hourAndMinuteFormat() {
    // Some locales' short format still names seconds or the zone.
    static const QRegularExpression finerThanMinutes(QStringLiteral("[^A-Za-z]*(s+|z+|t+)"));
    return QLocale().timeFormat(QLocale::ShortFormat).remove(finerThanMinutes).trimmed();
}

QTimeEdit* makeEdit(QWidget* parent) {
    StepFieldInterface::install();
    auto* edit = new QTimeEdit(parent);
    edit->setDisplayFormat(hourAndMinuteFormat());
    return edit;
}

void show(QTimeEdit& edit, long long minuteOfDay) {
    // The minute is bounded first, so the hour stays within 0 to 23.
    const auto minute = static_cast<int>(SettingsStore::saneMinuteOfDay(minuteOfDay));
    const QSignalBlocker blocker(edit);
    // Signals are blocked, so showing a stored value does not emit timeChanged.
    edit.setTime(QTime(minute / 60, minute % 60));
}

int minuteOf(QTime time) {
    // 14:05 gives 14 * 60 + 5 = 845.
    return time.hour() * 60 + time.minute();
}

} // namespace halvrick::TimeOfDay
