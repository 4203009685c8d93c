/*
 * Keeps the settings window's login and notification switches in step with what the system
 * reports, not with what was asked for. The login state is read once when the object is built, and
 * read again after each login write and on refresh(). Notifications go through asynchronous
 * permission calls. Their answers arrive in callbacks that hold a QPointer, so an answer that
 * comes after this object is destroyed is dropped. Every write and refresh emits changed(), so
 * whatever shows the getters can read them again.
 */
#include "settings/SettingsBindings.h"

#include "model/SettingsStore.h"
#include "sampling/LoginItemService.h"
#include "sampling/NotificationService.h"

#include <QPointer>

namespace halvrick {

// Without an identity, openAtLogin_ starts false whatever the login item reports; writeOpenAtLogin
// and refresh derive it the same way.
SettingsBindings::SettingsBindings(SettingsStore& settings, NotificationService& notifier,
                                   LoginItemService& loginItem, AppIdentity identity, QObject* parent)
    : QObject(parent), settings_(settings), notifier_(notifier), loginItem_(loginItem),
      identity_(std::move(identity)), openAtLogin_(identity_.hasIdentifier() && loginItem_.isEnabled()) {}

bool SettingsBindings::loginAvailable() const {
    return loginItem_.isAvailable();
}

void SettingsBindings::writeOpenAtLogin(bool enabled) {
    // setEnabled returns a message only on failure, so a success clears loginError_ and an earlier
    // error stays shown until one succeeds.
    const std::optional<std::string> error = loginItem_.setEnabled(enabled);
    loginError_ = error ? std::optional(QString::fromStdString(*error)) : std::nullopt;
    // The state is read back rather than copied from `enabled`, so a refused change leaves the
    // switch at what the system holds.
    openAtLogin_ = identity_.hasIdentifier() && loginItem_.isEnabled();
    emit changed();
}

void SettingsBindings::writeNotifications(bool enabled) {
    if (!enabled) {
        settings_.setNotificationsEnabled(false);
        emit changed();
        return;
    }
    // Nothing is stored before the answer, so the switch stays off until then.
    emit changed();
    // If this object is destroyed before the answer, the QPointer reads null and the callback
    // returns without touching freed members.
    QPointer<SettingsBindings> self(this);
    notifier_.requestPermission([self](bool granted) {
        if (!self) {
            return;
        }
        // A refusal stores false, so the switch stays off and notificationsDenied_ turns true.
        self->settings_.setNotificationsEnabled(granted);
        self->notificationsDenied_ = !granted;
        emit self->changed();
    });
}

void SettingsBindings::writeInterval(std::int64_t minutes) {
    // saneRestInterval bounds the minutes before they are stored, so callers may pass any value.
    settings_.setRestIntervalMinutes(SettingsStore::saneRestInterval(minutes));
    emit changed();
}

void SettingsBindings::refresh() {
    openAtLogin_ = identity_.hasIdentifier() && loginItem_.isEnabled();
    emit changed();
    // Without notifications on or without an identity, nothing is asked, and notificationsDenied_
    // keeps its last value.
    if (!settings_.notificationsEnabled() || !identity_.hasIdentifier()) {
        return;
    }
    QPointer<SettingsBindings> self(this);
    // This answer only sets the denied flag; the stored notifications setting is left as it is.
    notifier_.refreshPermission([self](bool authorised) {
        if (!self) {
            return;
        }
        self->notificationsDenied_ = !authorised;
        emit self->changed();
    });
}

} // namespace halvrick
