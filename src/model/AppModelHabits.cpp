/*
 * Drives the daily habit features: challenge progress and results, the end-of-day summary card and
 * debug seeding of stats. checkHabits is the periodic entry point. It re-syncs the evening card
 * when its settings change and, skipping repeats less than 60 apart, evaluates challenges and then
 * runs checkEvening. The evening card's state lives in defaults as the day key it last fired for
 * and the day key that was dismissed. restoreEvening compares these to rebuild or clear the card.
 * syncChallengeStore copies the store's active challenge and last result into the published
 * properties.
 */
#include "core/EndOfDayRitual.h"
#include "model/AppModel.h"
#include "model/AppServices.h"
#include "sampling/NotificationService.h"
#include "model/Copy.h"

#include <algorithm>
#include <array>
#include <utility>

namespace halvrick {

namespace {

constexpr const char* firedKey = "eveningFiredDay";
constexpr const char* dismissedKey = "eveningDismissedDay";
constexpr const char* eveningNotificationId = "evening-check";
constexpr const char* eveningAnnouncement = "Day's done. Want the short version?";
// A day with less time at the computer has nothing to sum up.
constexpr double minimumActiveSeconds = 300;

} // namespace

// Grades the last of the rows for the one day ending at now. No row means no grade.
std::optional<DailyGrade> AppModel::todayGrade(Date now) const {
    const std::vector<DailyTotals> rows = stats_->ledger().dailyTotals(1, now, services_->calendar());
    return rows.empty() ? std::nullopt : DailyGrade::evaluate(rows.back());
}

std::optional<ChallengeProgress> AppModel::challengeProgress(Date now) const {
    if (!activeChallenge_) {
        return std::nullopt;
    }
    const Calendar calendar = services_->calendar();
    return ChallengePolicy::progress(*activeChallenge_, stats_->ledger().allDailyTotals(now, calendar), now,
                                     calendar);
}

// The challenge starts on today's day key. The last result is cleared and saved before the
// published copies are synced.
void AppModel::startChallenge(ChallengeKind kind, Date now) {
    challenges_->setActive(ActiveChallenge(kind, StatsLedger::dayKey(now, services_->calendar()), now));
    challenges_->setLastResult(std::nullopt);
    challenges_->save();
    syncChallengeStore();
}

void AppModel::syncChallengeStore() {
    // Publishes only values that differ, so unchanged ones emit no signal.
    if (activeChallenge_ != challenges_->active()) {
        publish(activeChallenge_, challenges_->active(), &AppModel::activeChallengeChanged);
    }
    if (challengeResult_ != challenges_->lastResult()) {
        publish(challengeResult_, challenges_->lastResult(), &AppModel::challengeResultChanged);
    }
}

void AppModel::evaluateChallenges(Date now, bool announce) {
    const Calendar calendar = services_->calendar();
    const std::optional<ChallengeResult> result =
        challenges_->evaluate(stats_->ledger().allDailyTotals(now, calendar), now, calendar);
    syncChallengeStore();
    // A result from the store is announced only when the caller asks for it.
    if (result && announce) {
        handleChallengeResult(*result);
    }
}

void AppModel::handleChallengeResult(const ChallengeResult& result) {
    const std::string text = Copy::challengeAnnouncement(result);
    // A completed challenge celebrates, and any other outcome gets the happy wake-up face.
    const FaceState mood =
        result.outcome == ChallengeResult::Outcome::completed ? FaceState::celebrating : FaceState::wakeUpHappy;
    announce(text, face(mood, state_), 8.0);
    if (settings_.notificationsEnabled() && services_->identity.hasIdentifier()) {
        notifier_.send("challenge", text);
    }
}

void AppModel::restoreEvening(Date now) {
    // Remembered so that checkHabits can tell when either evening setting has changed.
    eveningSettings_ = std::pair(settings_.endOfDayEnabled(), settings_.endOfDayMinute());
    const auto clear = [this] {
        if (eveningSummary_) {
            publish(eveningSummary_, std::nullopt, &AppModel::eveningSummaryChanged);
        }
    };
    const std::optional<std::string> fired = services_->defaults->getString(firedKey);
    // No card when the feature is off, when it never fired, or when the day it fired for was
    // dismissed.
    if (!settings_.endOfDayEnabled() || !fired || services_->defaults->getString(dismissedKey) == fired) {
        clear();
        return;
    }
    const Calendar calendar = services_->calendar();
    const std::optional<Date> window =
        EndOfDayRitualPolicy::windowStart(settings_.endOfDayMinute(), now, calendar);
    // The fired day is current if it is today or the day of the present window start, which can
    // differ from today's key.
    const bool current = *fired == StatsLedger::dayKey(now, calendar) ||
                         (window && *fired == StatsLedger::dayKey(*window, calendar));
    if (!current) {
        clear();
        return;
    }
    // The card is rebuilt only when there is none or it belongs to another day.
    if (!eveningSummary_ || eveningSummary_->dayKey != *fired) {
        publish(eveningSummary_, buildEveningSummary(*fired, now), &AppModel::eveningSummaryChanged);
    }
}

void AppModel::checkEvening(Date now) {
    restoreEvening(now);
    // Never interrupts a cool-down, a rest or a rest prompt.
    if (!settings_.endOfDayEnabled() || rest_->coolDown() || rest_->restPhase() == RestPhase::resting ||
        rest_->restPhase() == RestPhase::prompting) {
        return;
    }
    if (!isPresent() || presence_->suppression()) {
        return;
    }
    const Calendar calendar = services_->calendar();
    const std::optional<std::string> fired = services_->defaults->getString(firedKey);
    const std::int64_t minute = settings_.endOfDayMinute();
    if (!EndOfDayRitualPolicy::shouldFire(minute, now, fired, settings_.quietHours(), calendar)) {
        return;
    }
    const std::optional<Date> window = EndOfDayRitualPolicy::windowStart(minute, now, calendar);
    if (!window) {
        return;
    }
    const std::string key = StatsLedger::dayKey(*window, calendar);
    // Already fired for this window's day.
    if (fired == key) {
        return;
    }
    const std::vector<DailyTotals> rows = stats_->ledger().dailyTotals(1, *window, calendar);
    // The window's day needs at least minimumActiveSeconds of activity, so a day with 299 seconds
    // gets no evening card.
    if (rows.empty() || rows.back().activeSeconds < minimumActiveSeconds) {
        return;
    }
    fireEvening(key, now);
    // fireEvening has just published eveningSummary_, which the notification text reads.
    if (settings_.notificationsEnabled() && services_->identity.hasIdentifier()) {
        notifier_.send(eveningNotificationId, Copy::eveningNotification(*eveningSummary_));
    }
}

void AppModel::runEveningCheckNow() {
    // Skips every check in checkEvening and fires for today's key.
    const Date now = services_->now();
    fireEvening(StatsLedger::dayKey(now, services_->calendar()), now);
}

void AppModel::fireEvening(const std::string& dayKey, Date now) {
    // Writing the fired day and dropping the dismissal together makes restoreEvening treat this
    // day as current.
    services_->defaults->batch([&] {
        services_->defaults->setString(firedKey, dayKey);
        services_->defaults->remove(dismissedKey);
    });
    publish(eveningSummary_, buildEveningSummary(dayKey, now), &AppModel::eveningSummaryChanged);
    announce(eveningAnnouncement, face(FaceState::hello, state_), 8.0);
}

void AppModel::dismissEvening() {
    if (!eveningSummary_) {
        return;
    }
    // Recording the card's day as dismissed keeps restoreEvening from bringing the card back.
    services_->defaults->setString(dismissedKey, eveningSummary_->dayKey);
    publish(eveningSummary_, std::nullopt, &AppModel::eveningSummaryChanged);
    if (services_->identity.hasIdentifier()) {
        notifier_.remove(eveningNotificationId);
    }
    announce("Goodnight. I'll keep the fan on.", face(FaceState::dozing, state_), 4.0);
}

void AppModel::markWrappedSeen(Date now) {
    services_->defaults->setString("wrappedSeenDay", StatsLedger::dayKey(now, services_->calendar()));
    publish(wrappedReady_, false, &AppModel::wrappedReadyChanged);
}

void AppModel::seededStatsChanged(Date day) {
    // Each seeded day marks the stats dirty, prunes on a new day and saves when a save is due.
    stats_->setDirty(true);
    stats_->pruneIfNewDay(day);
    stats_->saveIfDue();
}

void AppModel::seedSampleWeek() {
    const Date now = services_->now();
    const Calendar calendar = services_->calendar();
    // Heat seconds for each day back from today. Up to 3600 go to sweating and any excess to
    // meltdown, so 2400 is all sweating.
    constexpr std::array<double, 7> heat{0, 600, 1800, 3600, 900, 2400, 300};
    StatsLedger& ledger = stats_->ledger();
    for (int i = 0; i < 7; ++i) {
        const Date day = calendar.addingDays(-i, now);
        ledger.addActive(21600, day, calendar);
        if (const double h = heat[static_cast<std::size_t>(i)]; h > 0) {
            ledger.addHeat(std::min(h, 3600.0), HeatState::sweating, day, calendar);
            if (h > 3600) {
                ledger.addHeat(h - 3600, HeatState::meltdown, day, calendar);
            }
        }
        // Day i gets i % 3 prompts, giving 0, 1, 2, 0, 1, 2, 0 across the week. Odd days also get
        // a break, and stretch grows by 600 per day, from 3600 to 7200.
        for (int p = 0; p < i % 3; ++p) {
            ledger.recordPromptShown(day, calendar);
        }
        if (i % 2 == 1) {
            ledger.recordBreakTaken(day, calendar);
        }
        ledger.recordStretch(3600 + 600 * i, day, calendar);
        seededStatsChanged(day);
    }
    stats_->save();
    emit statsSeeded();
    // Resetting the last check lets the next checkHabits run without waiting out the throttle.
    lastHabitCheck_.reset();
    evaluateChallenges(now, true);
    restoreEvening(now);
}

void AppModel::seedChallengeForDebug(int daysAgo, int met) {
    // Only one to six days back are accepted.
    if (daysAgo < 1 || daysAgo > 6) {
        return;
    }
    const Date now = services_->now();
    const Calendar calendar = services_->calendar();
    const Date start = calendar.addingDays(-daysAgo, now);
    StatsLedger& ledger = stats_->ledger();
    // Yesterday first; today is left open.
    for (int j = 1; j <= daysAgo; ++j) {
        const Date day = calendar.addingDays(-j, now);
        ledger.addActive(600, day, calendar);
        // Breaks go on the first met days counting from yesterday. For example, daysAgo 3 and met
        // 2 give breaks one and two days ago but not three days ago.
        if (j <= met) {
            ledger.recordBreakTaken(day, calendar);
        }
        seededStatsChanged(day);
    }
    stats_->save();
    challenges_->setActive(ActiveChallenge(ChallengeKind::breakHabit, StatsLedger::dayKey(start, calendar), start));
    challenges_->setLastResult(std::nullopt);
    challenges_->save();
    syncChallengeStore();
    lastHabitCheck_.reset();
    evaluateChallenges(now, true);
    restoreEvening(now);
    emit statsSeeded();
}

void AppModel::checkHabits(Date now) {
    // The evening card follows its settings at the next tick, not at the next check.
    if (eveningSettings_ != std::pair(settings_.endOfDayEnabled(), settings_.endOfDayMinute())) {
        restoreEvening(now);
    }
    // A clock set back does not hold the checks off until it catches up.
    if (lastHabitCheck_ && now >= *lastHabitCheck_ && now - *lastHabitCheck_ < 60) {
        return;
    }
    lastHabitCheck_ = now;
    evaluateChallenges(now, true);
    checkEvening(now);
}

} // namespace halvrick
