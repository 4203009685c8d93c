#include "model/ReminderModel.h"

#include "model/Copy.h"
#include "model/SettingsStore.h"
#include "sampling/NotificationService.h"

#include <QPointer>
#include <algorithm>
#include <utility>

namespace halvrick {

namespace {

std::string notificationId(const Reminder& reminder) {
    return "reminder-" + reminder.id.toString();
}

} // namespace

ReminderModel::ReminderModel(SettingsStore& settings, NotificationService& notifier, Services services)
    : settings_(settings), notifier_(notifier), services_(std::move(services)),
      scheduler_(services_.calendar) {}

ReminderModel::~ReminderModel() = default;

void ReminderModel::queueDue(Date now, bool present, bool suppressed) {
    withdrawChanged();
    const std::vector<Reminder> due = scheduler_.due(settings_.reminders(), now, present, suppressed);
    if (due.empty()) {
        return;
    }
    for (const Reminder& reminder : due) {
        // The one on show is not queued behind itself: a snooze or Done would only bring it straight back.
        const bool shown = active_ && active_->id == reminder.id;
        const bool queued =
            std::any_of(queue_.begin(), queue_.end(), [&](const Reminder& r) { return r.id == reminder.id; });
        if (!shown && !queued) {
            queue_.push_back(reminder);
        }
    }
    showNext();
}

void ReminderModel::showNext() {
    if (active_ || queue_.empty()) {
        return;
    }
    Reminder next = std::move(queue_.front());
    queue_.erase(queue_.begin());
    // Sent at once, whatever shows it besides; taken down when it is done or snoozed. Sent before it is
    // published, so that whatever shows it knows a notification may say it.
    ++shown_;
    notification_ = NotificationAnswer::notSent;
    notify(next);
    publish(active_, std::move(next), &ReminderModel::activeChanged);
    services_.log("REMINDER: " + active_->text);
    if (onReminder) {
        onReminder();
    }
}

void ReminderModel::notify(const Reminder& reminder) {
    // Posted again after its server left with it: the surfaces wait to hear whether it shows anew.
    const bool afterLoss = notification_ == NotificationAnswer::lost;
    if (!settings_.notificationsEnabled() || !services_.canNotify) {
        if (afterLoss) {
            answer(false, true);
        }
        return;
    }
    if (!afterLoss) {
        notification_ = NotificationAnswer::awaited;
    }
    const QPointer<ReminderModel> self(this);
    const std::uint64_t shown = shown_;
    notifier_.send(
        notificationId(reminder), std::string(Copy::reminderPrefix) + reminder.text,
        [self, shown, afterLoss](bool taken) {
            if (self && self->shown_ == shown && self->active_) {
                self->answer(taken, afterLoss);
            }
        },
        [self, shown] {
            if (self && self->shown_ == shown && self->active_) {
                self->notification_ = NotificationAnswer::lost;
                emit self->notificationAnswered();
                self->notify(*self->active_);
            }
        });
}

void ReminderModel::answer(bool taken, bool afterLoss) {
    notification_ = taken ? NotificationAnswer::shown : NotificationAnswer::refused;
    if (!taken && afterLoss) {
        emit dueAgain();
    }
    emit notificationAnswered();
}

void ReminderModel::withdrawChanged() {
    const std::vector<Reminder>& list = settings_.reminders();
    // A due reminder is the reminder as it was then: a changed one is not what the user asked for now.
    const auto changed = [&list](const Reminder& reminder) {
        return std::find(list.begin(), list.end(), reminder) == list.end();
    };
    std::erase_if(queue_, changed);
    if (active_ && changed(*active_)) {
        complete();
    }
}

void ReminderModel::complete() {
    if (active_ && services_.canNotify) {
        notifier_.remove(notificationId(*active_));
    }
    notification_ = NotificationAnswer::notSent;
    publish(active_, std::nullopt, &ReminderModel::activeChanged);
    if (onReminder) {
        onReminder();
    }
    showNext();
}

void ReminderModel::snooze() {
    if (active_) {
        // Ten minutes whatever the rest snooze is.
        scheduler_.snooze(active_->id, 600, services_.now());
    }
    complete();
}

} // namespace halvrick
