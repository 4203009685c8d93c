/*
 * Tests the evening check-in and the weekly challenges by running the model against a fake world
 * of clock, defaults, notifier and speech log. Each fixture builds the model with make(), starts
 * it, and then moves time forward with tick(). The tests then read the habits' published state,
 * the stored defaults, the notifications sent or removed, and the lines spoken. Calling make()
 * again rebuilds the model on the same world, which shows what survives a restart. The evening
 * fixture's until() steps one minute at a time, so a window edge is crossed at a known minute.
 */
#include "AppModelFakes.h"
#include "model/Copy.h"

#include <gmock/gmock.h>

namespace halvrick {
namespace {

using fakes::ModelTest;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// The evening check speaks this line when it fires. Counting it tells a fresh firing apart from a
// card that was only restored.
constexpr const char* dayDone = "Day's done. Want the short version?";

// An evening at the computer after an hour of work; the check-in window opens at 18:30.
class AppModelEveningTest : public ModelTest {
protected:
    AppModelEveningTest() {
        world.now = world.calendar.date(2026, 3, 5, 18, 0, 0);
        world.lastInput = world.now;
        // This is set in the defaults before make(), so the model reads it as it is built. The
        // later settings calls go through the live settings object after start().
        world.defaults->setBool("endOfDayEnabled", true);
        make();
        model->start();
        settings->setRestEnabled(false);
        // These settings aim to leave the evening check as the only source of the one notification
        // expected below.
        settings->setNotificationsEnabled(true);
        // Books an hour of active time earlier the same day. A day with only 299 s gets no
        // check-in, as the short-day test shows, so this hour clears that bar.
        model->stats().ledger().addActive(3600, world.calendar.date(2026, 3, 5, 15, 0, 0), world.calendar);
    }

    // Ticks once a minute until the wall clock reaches hh:mm on the fixture's day.
    void until(int hour, int minute) {
        // The loop stops at the first tick at or past the target. From 18:00, with 60 s ticks,
        // until(18, 31) ends exactly at 18:31. A target already passed adds no tick.
        const Date target = world.calendar.date(2026, 3, 5, hour, minute, 0);
        while (world.now < target) {
            tick(5, 60);
        }
    }

    // Counts exact matches among everything spoken so far, not just the last line.
    int timesSaid(const std::string& text) const {
        const std::vector<std::string> texts = spokenTexts();
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }
};

TEST_F(AppModelEveningTest, FiresOnceInTheWindowWithANotificationAndStaysDismissedAfterARestart) {
    // The window opens at 18:30, so at 18:29 there is neither a card nor speech.
    until(18, 29);
    EXPECT_EQ(model->habits().eveningSummary(), std::nullopt);
    EXPECT_EQ(timesSaid(dayDone), 0);

    until(18, 31);
    ASSERT_TRUE(model->habits().eveningSummary());
    EXPECT_EQ(model->habits().eveningSummary()->dayKey, "2026-03-05");
    EXPECT_EQ(world.defaults->getString("eveningFiredDay"), "2026-03-05");
    EXPECT_THAT(
        notifier.sent,
        ElementsAre(Pair("evening-check", Copy::eveningNotification(*model->habits().eveningSummary()))));

    // Two more hours inside the window bring no second firing and no second notification.
    until(20, 30);
    EXPECT_EQ(timesSaid(dayDone), 1);
    EXPECT_EQ(notifier.sent.size(), 1u);

    // Dismissing clears the card, removes the notification under the same id and says goodnight.
    model->habits().dismissEvening();
    EXPECT_EQ(model->habits().eveningSummary(), std::nullopt);
    EXPECT_THAT(notifier.removed, ElementsAre("evening-check"));
    EXPECT_EQ(spokenTexts().back(), "Goodnight. I'll keep the fan on.");

    // The rebuilt model is not started. Opening the popover alone still shows no card, so the
    // dismissal outlasts the restart.
    make();
    model->popoverWillOpen(false);
    EXPECT_EQ(model->habits().eveningSummary(), std::nullopt);
}

// Turning the check off hides a card that fired today without dismissing it: it comes back when the
// check is on again, after a restart too, until the evening's day is over.
TEST_F(AppModelEveningTest, TheCardFollowsTheCheckAtOnceAcrossRestartsUntilTheDayIsOver) {
    until(18, 31);
    ASSERT_TRUE(model->habits().eveningSummary());

    settings->setEndOfDayEnabled(false);
    // The card drops on the next tick. No dismissed day is stored, and that is what lets the card
    // return when the check is on again.
    tick(5);
    EXPECT_EQ(model->habits().eveningSummary(), std::nullopt);
    EXPECT_EQ(world.defaults->getString("eveningDismissedDay"), std::nullopt);

    settings->setEndOfDayEnabled(true);
    tick(5);
    ASSERT_TRUE(model->habits().eveningSummary());
    EXPECT_EQ(model->habits().eveningSummary()->dayKey, "2026-03-05");
    EXPECT_EQ(timesSaid(dayDone), 1) << "restored, not fired again";
    EXPECT_EQ(notifier.sent.size(), 1u);

    // Moved to 23:20, today's card stays: it fired today, and its window now runs past midnight.
    settings->setEndOfDayMinute(23 * 60 + 20);
    // 23:20 plus the 90 minutes the later comment implies gives a window closing at 00:50.
    tick(5);
    EXPECT_TRUE(model->habits().eveningSummary());

    settings->setEndOfDayEnabled(false);
    make();
    model->start();
    tick(5);
    EXPECT_EQ(model->habits().eveningSummary(), std::nullopt);
    settings->setEndOfDayEnabled(true);
    tick(5);
    ASSERT_TRUE(model->habits().eveningSummary());
    EXPECT_EQ(model->habits().eveningSummary()->dayKey, "2026-03-05");
    EXPECT_EQ(timesSaid(dayDone), 1);

    // Past midnight the card belongs to the window that opened at 23:20, until that closes at 00:50.
    while (world.now < world.calendar.date(2026, 3, 6, 0, 45, 0)) {
        tick(5, 60);
    }
    EXPECT_TRUE(model->habits().eveningSummary());
    while (world.now < world.calendar.date(2026, 3, 6, 0, 52, 0)) {
        tick(5, 60);
    }
    EXPECT_EQ(model->habits().eveningSummary(), std::nullopt);
}

TEST_F(AppModelEveningTest, HeldBackByQuietHoursACallOrAShortDay) {
    // Quiet hours from 18:00 to 21:00 cover the window's opening, so nothing fires by 19:00.
    settings->setQuietHoursEnabled(true);
    settings->setQuietStartMinute(18 * 60);
    settings->setQuietEndMinute(21 * 60);
    until(19, 0);
    EXPECT_EQ(timesSaid(dayDone), 0);

    settings->setQuietHoursEnabled(false);
    // A microphone in use holds the check back as well. Once it is free, the check fires by 19:15,
    // still inside the window.
    world.microphoneInUse = true;
    until(19, 10);
    EXPECT_EQ(timesSaid(dayDone), 0);
    world.microphoneInUse = false;
    until(19, 15);
    EXPECT_EQ(timesSaid(dayDone), 1);
    EXPECT_TRUE(model->habits().eveningSummary());
}

// A stored time past the end of the day is shown as 23:59 (the settings read it so), and the check comes
// then: read as stored, it opened no window at all.
TEST_F(AppModelEveningTest, AnEveningTimePastTheDayFiresAtTheLastMinuteItShows) {
    // 24·60 + 10·60 + 39 = 2079 minutes, past the 1440 in a day. The setting reads back as 1439,
    // which is 23:59.
    settings->setEndOfDayMinute(24 * 60 + 10 * 60 + 39);
    ASSERT_EQ(settings->endOfDayMinute(), 23 * 60 + 59);
    until(23, 58);
    EXPECT_EQ(timesSaid(dayDone), 0);
    until(23, 59);
    // One more half-minute tick lets the check run within the 23:59 minute.
    tick(5, 30);
    EXPECT_EQ(timesSaid(dayDone), 1);
    EXPECT_EQ(world.defaults->getString("eveningFiredDay"), "2026-03-05");
}

TEST_F(AppModelEveningTest, AShortDayHasNoCheckInAndTheDebugCheckHasNoNotification) {
    model->stats().ledger().reset();
    // Only 299 s of activity, just short of five minutes, makes a short day.
    model->stats().ledger().addActive(299, world.now, world.calendar);
    until(19, 0);
    EXPECT_EQ(timesSaid(dayDone), 0);

    // The forced check speaks and shows the card but sends no notification.
    model->habits().runEveningCheckNow();
    EXPECT_EQ(timesSaid(dayDone), 1);
    EXPECT_TRUE(model->habits().eveningSummary());
    EXPECT_THAT(notifier.sent, IsEmpty());
}

class AppModelChallengeTest : public ModelTest {
protected:
    AppModelChallengeTest() {
        make();
        model->start();
        settings->setNotificationsEnabled(true);
    }

    // Negative days go back from the current fake time.
    Date daysAgo(int days) const { return world.calendar.addingDays(-days, world.now); }
};

TEST_F(AppModelChallengeTest, ABreakOnFiveOfSevenDaysWinsOnTheLast) {
    // Started six days ago, the challenge spans seven days including today. Breaks taken 4 to 1
    // days ago give four met days, so it stays active.
    model->habits().startChallenge(ChallengeKind::breakHabit, daysAgo(6));
    ASSERT_TRUE(model->habits().activeChallenge());
    for (int day = 4; day >= 1; --day) {
        model->stats().ledger().recordBreakTaken(daysAgo(day), world.calendar);
    }
    tick(5);
    EXPECT_TRUE(model->habits().activeChallenge());
    EXPECT_EQ(model->habits().challengeProgress(world.now)->metDays, 4);

    model->stats().ledger().recordBreakTaken(world.now, world.calendar);
    // Checked at most once a minute.
    tick(5, 30);
    EXPECT_TRUE(model->habits().activeChallenge());
    tick(5, 31);
    EXPECT_EQ(model->habits().activeChallenge(), std::nullopt);
    EXPECT_EQ(model->habits().challengeProgress(world.now), std::nullopt);
    ASSERT_TRUE(model->habits().challengeResult());
    EXPECT_EQ(model->habits().challengeResult()->outcome, ChallengeResult::Outcome::completed);
    EXPECT_EQ(model->habits().challenges().lastResult(), model->habits().challengeResult());
    const std::string text = Copy::challengeAnnouncement(*model->habits().challengeResult());
    ASSERT_FALSE(spoken.empty());
    EXPECT_EQ(spoken.back().text, text);
    // Completion speaks with the celebrating face and sends the same text as the "challenge"
    // notification.
    EXPECT_EQ(spoken.back().face, face(FaceState::celebrating, model->state()));
    EXPECT_THAT(notifier.sent, ElementsAre(Pair("challenge", text)));
}

// A challenge that meets more days than it needs: the result keeps the true count, and what is said
// counts no more than the days required.
TEST_F(AppModelChallengeTest, MoreMetDaysThanRequiredAreSaidAsTheRequiredOnes) {
    // The progress check right after this shows the seed leaves five met days.
    model->habits().seedChallengeForDebug(6, 5);
    ASSERT_TRUE(model->habits().activeChallenge());
    EXPECT_EQ(model->habits().challengeProgress(world.now)->metDays, 5);

    model->stats().ledger().recordBreakTaken(world.now, world.calendar);
    tick(5);
    ASSERT_TRUE(model->habits().challengeResult());
    EXPECT_EQ(model->habits().challengeResult()->outcome, ChallengeResult::Outcome::completed);
    EXPECT_EQ(model->habits().challengeResult()->metDays, 6);
    ASSERT_FALSE(spoken.empty());
    // The result keeps 6, yet the spoken count stops at the 5 required.
    EXPECT_EQ(spoken.back().text, "Challenge complete: Break habit. 5 of 5 days.");
}

TEST_F(AppModelChallengeTest, SixDaysWithoutABreakLoseTheChallenge) {
    model->habits().startChallenge(ChallengeKind::breakHabit, daysAgo(6));
    // Active time yesterday but no break on any day lets the challenge fail rather than stay open.
    model->stats().ledger().addActive(600, daysAgo(1), world.calendar);
    tick(5);
    ASSERT_TRUE(model->habits().challengeResult());
    EXPECT_EQ(model->habits().challengeResult()->outcome, ChallengeResult::Outcome::failed);
    // A failure speaks with the wakeUpHappy face and still sends one notification.
    EXPECT_EQ(spoken.back().face, face(FaceState::wakeUpHappy, model->state()));
    EXPECT_EQ(notifier.sent.size(), 1u);
}

TEST_F(AppModelChallengeTest, AnUnannouncedResultIsPublishedSilently) {
    settings->setNotificationsEnabled(true);
    model->habits().startChallenge(ChallengeKind::breakHabit, daysAgo(6));
    // With false, the result is set and the challenge ends, but nothing is spoken or sent.
    model->habits().evaluateChallenges(world.now, false);
    EXPECT_TRUE(model->habits().challengeResult());
    EXPECT_EQ(model->habits().activeChallenge(), std::nullopt);
    EXPECT_THAT(spoken, IsEmpty());
    EXPECT_THAT(notifier.sent, IsEmpty());
    EXPECT_EQ(model->habits().todayGrade(world.now), std::nullopt);
}

} // namespace
} // namespace halvrick
