#pragma once

#include <QObject>
// moc reads this header on its own and fails on the standard <compare> when it is the first standard
// header it meets, as it is through the core headers below.
#include "core/Calendar.h"
#include "core/Date.h"
#include "core/Reminder.h"
#include "core/ReminderScheduler.h"
#include "model/Publisher.h"
#include "sampling/NotificationService.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace halvrick {

class SettingsStore;

// The user's own reminders as they come due: one shown at a time, the rest waiting in the order they
// came due, each also sent as a notification while it is shown. Fed by the app model on its ticks.
// Main thread only; the reminder card reads the getters, redraws on the signal and answers through
// complete() and snooze().
class ReminderModel : public QObject, public Publisher<ReminderModel> {
    Q_OBJECT

public:
    struct Services {
        // Wall time, for a snooze.
        std::function<Date()> now;
        // The user's calendar, by which the reminders' times are read.
        Calendar calendar;
        // Whether notifications may be posted and removed.
        bool canNotify = false;
        std::function<void(const std::string& line)> log;
    };

    // `settings` and `notifier` must outlive the model.
    ReminderModel(SettingsStore& settings, NotificationService& notifier, Services services);
    ~ReminderModel() override;

    // Queues the reminders due at `now`, but not the one on show, and shows the first waiting one; first
    // takes back a shown or waiting reminder that the list no longer holds as it was (deleted, disabled,
    // edited).
    void queueDue(Date now, bool present, bool suppressed);
    void showNext();
    void complete();
    // Brings the shown reminder back ten minutes from now, whatever due times passed while it was on show,
    // and shows the next one.
    void snooze();

    const std::optional<Reminder>& active() const { return active_; }
    const std::vector<Reminder>& queue() const { return queue_; }
    // What became of the shown reminder's notification: one the server took said it to the person.
    NotificationAnswer notification() const { return notification_; }

    // The status item's: the shown reminder changed. Called only when set.
    std::function<void()> onReminder;

signals:
    void activeChanged();
    // What became of the shown reminder's notification changed: the server answered, or it left with it.
    void notificationAnswered();
    // Its notification left with its server and no other server took it again: the shown reminder is due
    // anew on the app's own surfaces. Comes before the refusal is told.
    void dueAgain();

private:
    // The shown (or about to be shown) reminder's notification, when the switch is on.
    void notify(const Reminder& reminder);
    void answer(bool taken, bool afterLoss);
    void withdrawChanged();

    SettingsStore& settings_;
    NotificationService& notifier_;
    Services services_;
    ReminderScheduler scheduler_;
    std::optional<Reminder> active_;
    std::vector<Reminder> queue_;
    NotificationAnswer notification_ = NotificationAnswer::notSent;
    // Counts the reminders shown, so that an answer for one already gone changes nothing.
    std::uint64_t shown_ = 0;
};

} // namespace halvrick
