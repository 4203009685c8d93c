/*
 * Checks how the app model shows, queues and notifies reminders. The fixture starts a model with
 * notifications on, two reminders due at the same daily time, and a counter on onReminder. Each
 * case moves the fake clock a minute at a time, toggles presence and typing, edits the settings
 * list, or calls complete and snooze. It then checks what is shown, what waits in the queue, and
 * which notifications the fake notifier sent or removed, keyed by the ids below.
 */
#include "AppModelFakes.h"

#include <gmock/gmock.h>

namespace halvrick {
namespace {

using fakes::ModelTest;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// Only ever given literal uuids that parse, so the optional is dereferenced without a check.
Uuid uuid(const char* text) {
    return *Uuid::fromString(text);
}

class AppModelRemindersTest : public ModelTest {
protected:
    AppModelRemindersTest() {
        make();
        model->start();
        settings->setNotificationsEnabled(true);
        // Both reminders come due on the same tick, so one is shown and the other must wait in the
        // queue. The markup in the second checks that text passes into notifications unchanged.
        settings->setReminders({Reminder(bank, "Call the bank", Reminder::Schedule::daily(9, 30), true),
                                Reminder(plants, "Water the <b>plants</b>", Reminder::Schedule::daily(9, 30), true)});
        // The count rises on each change of what is shown. Completing one reminder and showing the
        // next counts twice.
        model->reminders().onReminder = [this] { ++reminderCalls; };
    }

    // Ticks once a minute for `minutes` minutes.
    void minutes(int count) {
        for (int i = 0; i < count; ++i) {
            tick(5, 60);
        }
    }

    // Folds "nothing active" into nullopt, so one expectation can compare against either text or
    // nothing.
    std::optional<std::string> shownText() const {
        return model->reminders().active() ? std::optional(model->reminders().active()->text) : std::nullopt;
    }

    const Uuid bank = uuid("0A1B2C3D-0000-4000-8000-000000000001");
    const Uuid plants = uuid("0A1B2C3D-0000-4000-8000-000000000002");
    // Notification ids are "reminder-" followed by the uuid text exactly as given.
    const std::string bankId = "reminder-0A1B2C3D-0000-4000-8000-000000000001";
    const std::string plantsId = "reminder-0A1B2C3D-0000-4000-8000-000000000002";
    int reminderCalls = 0;
};

// The reminders come due while the user is away, so nothing is shown or sent. One minute after
// returning, the first is shown and the second waits.
TEST_F(AppModelRemindersTest, DueWhileAwayIsHeldAndShownOnceOnReturnThenOneAtATime) {
    minutes(20);
    world.presenceSignal(true);
    world.typing = false;
    minutes(25);
    EXPECT_EQ(shownText(), std::nullopt);
    EXPECT_THAT(notifier.sent, IsEmpty());

    world.presenceSignal(false);
    world.typing = true;
    minutes(1);
    EXPECT_EQ(shownText(), "Call the bank");
    EXPECT_EQ(model->reminders().queue().size(), 1u);
    EXPECT_EQ(reminderCalls, 1);
    // Still overdue a minute later, yet neither shown nor queued again.
    minutes(3);
    EXPECT_EQ(model->reminders().queue().size(), 1u);
    EXPECT_THAT(notifier.sent, ElementsAre(Pair(bankId, "You asked me to remind you: Call the bank")));

    // Completing removes the bank's notification, promotes the plants reminder and empties the
    // queue. That brings the counter to 3: shown, gone, next shown.
    model->reminders().complete();
    EXPECT_THAT(notifier.removed, ElementsAre(bankId));
    EXPECT_EQ(shownText(), "Water the <b>plants</b>");
    EXPECT_THAT(model->reminders().queue(), IsEmpty());
    EXPECT_EQ(reminderCalls, 3);
    EXPECT_THAT(notifier.sent.back(), Pair(plantsId, "You asked me to remind you: Water the <b>plants</b>"));

    // Snoozed for ten minutes: gone now, back once they are over; the bank waits for tomorrow.
    model->reminders().snooze();
    // Snoozing takes the plants notification away. The removed list now holds both ids in order.
    EXPECT_THAT(notifier.removed, ElementsAre(bankId, plantsId));
    EXPECT_EQ(shownText(), std::nullopt);
    minutes(9);
    EXPECT_EQ(shownText(), std::nullopt);
    minutes(2);
    EXPECT_EQ(shownText(), "Water the <b>plants</b>");
    // Three notifications in all: bank, plants, and plants again once the ten-minute snooze ends.
    EXPECT_EQ(notifier.sent.size(), 3u);
}

// The switch off silences notifications but not the reminder itself. The same holds for an
// identity without an identifier, even with the switch on.
TEST_F(AppModelRemindersTest, QuietWithoutNotificationsOrIdentityButStillShown) {
    settings->setNotificationsEnabled(false);
    minutes(31);
    EXPECT_EQ(shownText(), "Call the bank");
    EXPECT_THAT(notifier.sent, IsEmpty());

    world.identity = AppIdentity::withoutIdentifier();
    // make() rebuilds the model from the changed world, so start and settings have to be applied
    // again.
    make();
    model->start();
    settings->setNotificationsEnabled(true);
    settings->setReminders({Reminder(bank, "Call the bank", Reminder::Schedule::every(5), true)});
    minutes(6);
    EXPECT_EQ(shownText(), "Call the bank");
    model->reminders().complete();
    EXPECT_THAT(notifier.sent, IsEmpty());
    EXPECT_THAT(notifier.removed, IsEmpty());
}

// A due reminder is the reminder as it was when it came due: deleted, disabled or edited (text or
// schedule), it is taken back at the next tick, on show or waiting, and its notification with it.
TEST_F(AppModelRemindersTest, ARemindersChangeTakesItBackShownOrWaiting) {
    // Each edit is paired with whether it takes a due reminder back. Only adding an unrelated
    // reminder does not.
    struct Edit {
        const char* name;
        std::function<void(std::vector<Reminder>& list, std::size_t index)> apply;
        bool takesBack;
    };
    const Edit edits[] = {
        {"deleted", [](auto& list, std::size_t i) { list.erase(list.begin() + static_cast<long>(i)); }, true},
        {"disabled", [](auto& list, std::size_t i) { list[i].isEnabled = false; }, true},
        {"text edited", [](auto& list, std::size_t i) { list[i].text += " today"; }, true},
        {"schedule edited",
         [](auto& list, std::size_t i) { list[i].schedule = Reminder::Schedule::every(45); }, true},
        {"another one added",
         [](auto& list, std::size_t) {
             list.push_back(Reminder(uuid("0A1B2C3D-0000-4000-8000-000000000003"), "Stand up",
                                     Reminder::Schedule::every(90), true));
         },
         false},
    };
    // Each edit is applied both to the shown reminder (index 0, the bank) and to the waiting one
    // (index 1, the plants).
    for (const Edit& edit : edits) {
        for (const bool editShown : {true, false}) {
            SCOPED_TRACE(std::string(edit.name) + (editShown ? ", the one on show" : ", the one waiting"));
            // A fresh model at 9:00 means 31 one-minute ticks carry the clock past 9:30, so the
            // bank is shown and the plants queued.
            world.now = world.calendar.date(2026, 3, 5, 9, 0, 0);
            make();
            model->start();
            settings->setNotificationsEnabled(true);
            const std::vector<Reminder> asDue{
                Reminder(bank, "Call the bank", Reminder::Schedule::daily(9, 30), true),
                Reminder(plants, "Water the plants", Reminder::Schedule::daily(9, 30), true)};
            settings->setReminders(asDue);
            // The counter and removed list carry over from the fixture and earlier iterations, so
            // they are reset before each run.
            reminderCalls = 0;
            model->reminders().onReminder = [this] { ++reminderCalls; };
            notifier.removed.clear();
            minutes(31);
            ASSERT_EQ(shownText(), "Call the bank");
            ASSERT_EQ(model->reminders().queue().size(), 1u);

            std::vector<Reminder> list = asDue;
            edit.apply(list, editShown ? 0 : 1);
            settings->setReminders(list);
            minutes(1);
            // Taking back the shown reminder removes its notification and promotes the waiting
            // one.
            if (edit.takesBack && editShown) {
                EXPECT_EQ(shownText(), "Water the plants") << "the one waiting takes its place";
                EXPECT_THAT(notifier.removed, ElementsAre(bankId));
                EXPECT_EQ(reminderCalls, 3) << "gone, then the next one";
                continue;
            }
            EXPECT_EQ(shownText(), "Call the bank");
            EXPECT_THAT(notifier.removed, IsEmpty());
            model->reminders().complete();
            // After completing the bank, the plants reminder appears only if the edit left it due.
            EXPECT_EQ(shownText(),
                      edit.takesBack ? std::nullopt : std::optional<std::string>("Water the plants"));
        }
    }
}

// With nothing shown or queued, both actions are no-ops for display and notifications.
TEST_F(AppModelRemindersTest, ActionsWithoutAReminderOnlyMoveTheQueueOn) {
    model->reminders().complete();
    model->reminders().snooze();
    EXPECT_EQ(shownText(), std::nullopt);
    EXPECT_THAT(notifier.removed, IsEmpty());
}

} // namespace
} // namespace halvrick
