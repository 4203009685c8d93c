#include "model/ReminderModel.h"

#include "SamplingFakes.h"
#include "TestApplication.h"
#include "model/Copy.h"
#include "model/Defaults.h"
#include "model/SettingsStore.h"

#include <gmock/gmock.h>
#include <string>
#include <vector>

namespace halvrick {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// The reminders alone: a fixed clock in Berlin, two reminders due at 9:30, a person at the machine. The
// first look at 9:00 schedules them.
class ReminderModelTest : public testing::Test {
protected:
    ReminderModelTest() {
        testApplication();
        settings.setNotificationsEnabled(true);
        settings.setReminders({Reminder(bank, "Call the bank", Reminder::Schedule::daily(9, 30), true),
                               Reminder(plants, "Water the plants", Reminder::Schedule::daily(9, 30), true)});
        model.onReminder = [this] { ++calls; };
    }

    // The first look at 9:00, then 9:31.
    void due() {
        model.queueDue(now, true, false);
        now = calendar.date(2026, 3, 5, 9, 31, 0);
        model.queueDue(now, true, false);
    }

    std::optional<std::string> shown() const {
        return model.active() ? std::optional(model.active()->text) : std::nullopt;
    }

    const Uuid bank = *Uuid::fromString("0A1B2C3D-0000-4000-8000-000000000001");
    const Uuid plants = *Uuid::fromString("0A1B2C3D-0000-4000-8000-000000000002");
    const std::string bankId = "reminder-0A1B2C3D-0000-4000-8000-000000000001";
    const std::string plantsId = "reminder-0A1B2C3D-0000-4000-8000-000000000002";
    Calendar calendar{"Europe/Berlin"};
    Date now = calendar.date(2026, 3, 5, 9, 0, 0);
    Defaults defaults{std::nullopt};
    SettingsStore settings{defaults};
    fakes::FakeNotifier notifier;
    std::vector<std::string> logged;
    ReminderModel::Services services() {
        return {.now = [this] { return now; },
                .calendar = calendar,
                .canNotify = true,
                .log = [this](const std::string& line) { logged.push_back(line); }};
    }
    ReminderModel model{settings, notifier, services()};
    int calls = 0;
};

TEST_F(ReminderModelTest, OneAtATimeInTheOrderTheyCameDueEachNotifiedWhileShown) {
    due();
    EXPECT_EQ(shown(), "Call the bank");
    EXPECT_EQ(model.queue().size(), 1u);
    EXPECT_THAT(notifier.sent,
                ElementsAre(Pair(bankId, std::string(Copy::reminderPrefix) + "Call the bank")));
    EXPECT_THAT(logged, ElementsAre("REMINDER: Call the bank"));

    now += 60;
    model.queueDue(now, true, false);
    EXPECT_EQ(model.queue().size(), 1u) << "a waiting reminder is not queued twice";

    model.complete();
    EXPECT_EQ(shown(), "Water the plants");
    EXPECT_THAT(notifier.removed, ElementsAre(bankId));
    model.complete();
    EXPECT_EQ(shown(), std::nullopt);
    EXPECT_THAT(notifier.removed, ElementsAre(bankId, plantsId));
    // Shown, then done, for each: the status item hears of every change.
    EXPECT_EQ(calls, 4);
}

// Whatever shows a reminder learns, as it is published, that its notification is on its way, and then
// whether the server took it (which said it) or not; an answer for a reminder already gone changes nothing,
// and with the switch off none went out.
TEST_F(ReminderModelTest, AShownReminderIsSaidByItsNotificationOnlyOnceTheServerTookIt) {
    using enum NotificationAnswer;
    std::vector<std::pair<std::size_t, NotificationAnswer>> seen;
    const auto record = [&] { seen.emplace_back(notifier.sent.size(), model.notification()); };
    QObject::connect(&model, &ReminderModel::activeChanged, record);
    QObject::connect(&model, &ReminderModel::notificationAnswered, record);
    due();
    notifier.answerPosts(true);
    model.complete();
    model.complete();
    notifier.answerPosts(true);
    EXPECT_THAT(seen, ElementsAre(Pair(1, awaited), Pair(1, shown), Pair(1, notSent), Pair(2, awaited),
                                  Pair(2, notSent)))
        << "the notification is out before the reminder is published";

    seen.clear();
    now += 24 * 3600;
    model.queueDue(now, true, false);
    notifier.answerPosts(false);
    settings.setNotificationsEnabled(false);
    model.complete();
    EXPECT_THAT(seen, ElementsAre(Pair(3, awaited), Pair(3, refused), Pair(3, notSent), Pair(3, notSent)))
        << "refused, then the next shown with the switch off";
    ASSERT_TRUE(model.active());
}

// A shown reminder whose notification leaves with its server is posted again at once, and the surfaces
// hear that it is unsaid; a new server taking it says it there, none (or the switch turned off since) makes
// it due again on the app's own surfaces, told before the refusal. A reminder done meanwhile is left alone.
TEST_F(ReminderModelTest, AReminderWhoseNotificationLeftWithItsServerIsShownAgain) {
    using enum NotificationAnswer;
    std::vector<std::pair<std::size_t, NotificationAnswer>> seen;
    int dueAgain = 0;
    QObject::connect(&model, &ReminderModel::notificationAnswered,
                     [&] { seen.emplace_back(notifier.sent.size(), model.notification()); });
    QObject::connect(&model, &ReminderModel::dueAgain, [&] {
        ++dueAgain;
        EXPECT_EQ(model.notification(), refused) << "before the refusal is told";
        EXPECT_EQ(seen.back().second, lost);
    });
    due();
    notifier.answerPosts(true);
    notifier.serverLeaves();
    notifier.answerPosts(true);
    notifier.serverLeaves();
    notifier.answerPosts(false);
    EXPECT_THAT(seen, ElementsAre(Pair(1, shown), Pair(1, lost), Pair(2, shown), Pair(2, lost), Pair(3, refused)));
    EXPECT_EQ(dueAgain, 1);
    EXPECT_THAT(notifier.sent, ElementsAre(Pair(bankId, testing::_), Pair(bankId, testing::_), Pair(bankId, testing::_)));

    seen.clear();
    model.complete();
    notifier.answerPosts(true);
    settings.setNotificationsEnabled(false);
    notifier.serverLeaves();
    EXPECT_THAT(seen, ElementsAre(Pair(4, shown), Pair(4, lost), Pair(4, refused))) << "the switch is off";
    EXPECT_EQ(dueAgain, 2);
    EXPECT_EQ(model.active()->text, "Water the plants");

    settings.setNotificationsEnabled(true);
    model.complete();
    notifier.serverLeaves();
    EXPECT_EQ(notifier.sent.size(), 4u) << "nothing shown, nothing posted again";
}

TEST_F(ReminderModelTest, AReminderEditedWhileShownOrWaitingIsTakenBack) {
    due();
    ASSERT_EQ(shown(), "Call the bank");
    settings.setReminders({Reminder(bank, "Call the bank at noon", Reminder::Schedule::daily(9, 30), true)});
    now += 60;
    model.queueDue(now, true, false);
    EXPECT_EQ(shown(), std::nullopt);
    EXPECT_THAT(model.queue(), IsEmpty());
    EXPECT_THAT(notifier.removed, ElementsAre(bankId));
}

TEST_F(ReminderModelTest, ASnoozedReminderComesBackInTenMinutes) {
    settings.setReminders({Reminder(bank, "Call the bank", Reminder::Schedule::daily(9, 30), true)});
    due();
    ASSERT_EQ(shown(), "Call the bank");
    model.snooze();
    EXPECT_EQ(shown(), std::nullopt);
    now += 9 * 60;
    model.queueDue(now, true, false);
    EXPECT_EQ(shown(), std::nullopt);
    now += 60;
    model.queueDue(now, true, false);
    EXPECT_EQ(shown(), "Call the bank");
}

// "In 10 min" puts off the reminder on show ten minutes from the press, however many of its due times
// passed while it stayed on show: it was not queued behind itself meanwhile. A reminder that came due
// while another was on show still shows next, and the snoozed one comes back after its ten minutes.
TEST_F(ReminderModelTest, ASnoozePutsOffAReminderLeftOnShowPastItsDueTimes) {
    struct Case {
        const char* name;
        Reminder::Schedule schedule;
        // How long it stays on show before it is snoozed, in seconds.
        double onShow;
    };
    const std::vector<Case> cases{
        {"every minute, on show for 90 s", Reminder::Schedule::every(1), 90},
        {"every minute, on show for an hour", Reminder::Schedule::every(1), 3600},
        {"daily, on show past the next day's time", Reminder::Schedule::daily(9, 30), 25 * 3600},
    };
    for (const Case& c : cases) {
        settings.setReminders({Reminder(bank, "Call the bank", c.schedule, true)});
        ReminderModel local(settings, notifier, services());
        now = calendar.date(2026, 3, 5, 9, 0, 0);
        local.queueDue(now, true, false);
        while (!local.active()) {
            now += 10;
            local.queueDue(now, true, false);
        }
        const Date until = now + c.onShow;
        while (now < until) {
            now += 10;
            local.queueDue(now, true, false);
        }
        ASSERT_TRUE(local.active()) << c.name;
        const Date snoozed = now;
        local.snooze();
        while (now < snoozed + 590) {
            now += 10;
            local.queueDue(now, true, false);
            ASSERT_FALSE(local.active()) << c.name << ", " << now - snoozed << " s after the snooze";
        }
        now += 10;
        local.queueDue(now, true, false);
        EXPECT_TRUE(local.active()) << c.name << ": back ten minutes after the snooze";
        EXPECT_THAT(local.queue(), IsEmpty()) << c.name;
    }

    // One every minute on show while another comes due: the other shows next, then nothing until the
    // first's ten minutes are up.
    settings.setReminders({Reminder(bank, "Call the bank", Reminder::Schedule::every(1), true),
                           Reminder(plants, "Water the plants", Reminder::Schedule::daily(9, 30), true)});
    now = calendar.date(2026, 3, 5, 9, 0, 0);
    model.queueDue(now, true, false);
    now = calendar.date(2026, 3, 5, 9, 1, 0);
    model.queueDue(now, true, false);
    ASSERT_EQ(shown(), "Call the bank");
    for (now += 10; now <= calendar.date(2026, 3, 5, 9, 31, 0); now += 10) {
        model.queueDue(now, true, false);
    }
    ASSERT_EQ(shown(), "Call the bank");
    EXPECT_EQ(model.queue().size(), 1u) << "only the other one waits";
    const Date snoozed = now;
    model.snooze();
    EXPECT_EQ(shown(), "Water the plants");
    model.complete();
    for (now += 10; now < snoozed + 600; now += 10) {
        model.queueDue(now, true, false);
        ASSERT_EQ(shown(), std::nullopt) << now - snoozed << " s after the snooze";
    }
    model.queueDue(now, true, false);
    EXPECT_EQ(shown(), "Call the bank");
}

} // namespace
} // namespace halvrick
