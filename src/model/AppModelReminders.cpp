/*
 * Queues due reminders and shows them one at a time. queueDueReminders adds due reminders whose id
 * is not queued yet. showNextReminder moves the front of the queue into activeReminder_ and sends
 * its notification, and completeReminder takes it down and shows the next. Reminders no longer
 * equal to any in settings are dropped before each queueing.
 */
#include "model/AppModel.h"
#include "model/AppServices.h"
#include "sampling/NotificationService.h"
#include "model/Copy.h"

#include <algorithm>

namespace halvrick {

namespace {

// Each reminder has its own notification id, so removing one leaves the others.
std::string notificationId(const Reminder& reminder) {
    return "reminder-" + reminder.id.toString();
}

} // namespace

void AppModel::queueDueReminders(Date now, bool present, bool suppressed) {
    withdrawChangedReminders();
    const std::vector<Reminder> due = reminders_.due(settings_.reminders(), now, present, suppressed);
    if (due.empty()) {
        return;
    }
    for (const Reminder& reminder : due) {
        const bool queued = std::any_of(reminderQueue_.begin(), reminderQueue_.end(),
                                        [&](const Reminder& r) { return r.id == reminder.id; });
        if (!queued) {
            reminderQueue_.push_back(reminder);
        }
    }
    showNextReminder();
}

void AppModel::showNextReminder() {
    // Only one reminder is active at a time; the rest wait in queue order.
    if (activeReminder_ || reminderQueue_.empty()) {
        return;
    }
    Reminder next = std::move(reminderQueue_.front());
    reminderQueue_.erase(reminderQueue_.begin());
    publish(activeReminder_, std::move(next), &AppModel::activeReminderChanged);
    log("REMINDER: " + activeReminder_->text);
    // Sent at once, whatever shows it besides; taken down when it is done or snoozed.
    if (settings_.notificationsEnabled() && services_->identity.hasIdentifier()) {
        notifier_.send(notificationId(*activeReminder_),
                       std::string(Copy::reminderPrefix) + activeReminder_->text);
    }
    if (onReminder) {
        onReminder();
    }
}

void AppModel::withdrawChangedReminders() {
    const std::vector<Reminder>& list = settings_.reminders();
    // A due reminder is the reminder as it was then: a changed one is not what the user asked for now.
    const auto changed = [&list](const Reminder& reminder) {
        // Compared with == rather than by id as queueDueReminders does, so an edited reminder
        // counts as changed.
        return std::find(list.begin(), list.end(), reminder) == list.end();
    };
    std::erase_if(reminderQueue_, changed);
    if (activeReminder_ && changed(*activeReminder_)) {
        completeReminder();
    }
}

void AppModel::completeReminder() {
    // The notification is removed before activeReminder_ is cleared, because its id is read from
    // that reminder.
    if (activeReminder_ && services_->identity.hasIdentifier()) {
        notifier_.remove(notificationId(*activeReminder_));
    }
    publish(activeReminder_, std::nullopt, &AppModel::activeReminderChanged);
    if (onReminder) {
        onReminder();
    }
    showNextReminder();
}

void AppModel::snoozeReminder() {
    if (activeReminder_) {
        // Ten minutes whatever the rest snooze is.
        reminders_.snooze(activeReminder_->id, 600, services_->now());
    }
    completeReminder();
}

} // namespace halvrick
