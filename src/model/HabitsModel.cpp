/*
 * Tracks the user's habits over the stats ledger: the active challenge and its result, the
 * end-of-day evening card, and the weekly wrapped offer. A periodic check(now) drives it: at most
 * once a minute it evaluates challenges and then checkEvening, which first calls restoreEvening to
 * rebuild the card from persisted day keys. The challenge store and the Defaults keys hold what
 * survives a restart, while activeChallenge_, challengeResult_, eveningSummary_ and wrappedReady_
 * are published copies. publish is handed the member, its new value and the signal to tell of it.
 * The seeding methods write sample days into the ledger and then rerun the same evaluation path.
 */
#include "model/HabitsModel.h"

#include "core/EndOfDayRitual.h"
#include "core/FaceState.h"
#include "core/StatsLedger.h"
#include "model/Copy.h"
#include "model/Defaults.h"
#include "model/SettingsStore.h"
#include "model/StatsStore.h"
#include "sampling/NotificationService.h"

#include <algorithm>
#include <array>
#include <utility>

namespace halvrick {

namespace {

// Each key holds a ledger day key. restoreEvening shows the card only while the fired day differs
// from the dismissed day.
constexpr const char* firedKey = "eveningFiredDay";
constexpr const char* dismissedKey = "eveningDismissedDay";
constexpr const char* wrappedSeenKey = "wrappedSeenDay";
// The same id is used to send and to remove, so a dismissal withdraws the notification that firing
// sent.
constexpr const char* eveningNotificationId = "evening-check";
// A day with less time at the computer has nothing to sum up.
constexpr double minimumActiveSeconds = 300;

} // namespace

// activeChallenge_ and challengeResult_ start from what challenges_ loaded from defaults, so
// syncChallengeStore later publishes only what differs from that.
HabitsModel::HabitsModel(SettingsStore& settings, NotificationService& notifier, Defaults& defaults,
                         StatsStore& stats, Services services, Hub hub)
    : settings_(settings), notifier_(notifier), defaults_(defaults), stats_(stats), challenges_(defaults),
      services_(std::move(services)), hub_(std::move(hub)), activeChallenge_(challenges_.active()),
      challengeResult_(challenges_.lastResult()) {}

HabitsModel::~HabitsModel() = default;

// One day of rows ending at now, so back() is today's row; with no row there is no grade.
std::optional<DailyGrade> HabitsModel::todayGrade(Date now) const {
    const std::vector<DailyTotals> rows = stats_.ledger().dailyTotals(1, now, services_.calendar());
    return rows.empty() ? std::nullopt : DailyGrade::evaluate(rows.back());
}

// Recomputed from every daily total on each call; nothing without an active challenge.
std::optional<ChallengeProgress> HabitsModel::challengeProgress(Date now) const {
    if (!activeChallenge_) {
        return std::nullopt;
    }
    const Calendar calendar = services_.calendar();
    return ChallengePolicy::progress(*activeChallenge_, stats_.ledger().allDailyTotals(now, calendar), now,
                                     calendar);
}

// Clearing the last result drops an old outcome once a new challenge starts. Saving before the
// sync keeps the published copies equal to what is on disk.
void HabitsModel::startChallenge(ChallengeKind kind, Date now) {
    challenges_.setActive(ActiveChallenge(kind, StatsLedger::dayKey(now, services_.calendar()), now));
    challenges_.setLastResult(std::nullopt);
    challenges_.save();
    syncChallengeStore();
}

// Compares the published copies with the store and publishes only those that differ, so listeners
// hear only real changes.
void HabitsModel::syncChallengeStore() {
    if (activeChallenge_ != challenges_.active()) {
        publish(activeChallenge_, challenges_.active(), &HabitsModel::activeChallengeChanged);
    }
    if (challengeResult_ != challenges_.lastResult()) {
        publish(challengeResult_, challenges_.lastResult(), &HabitsModel::challengeResultChanged);
    }
}

// Sync runs even without a result, because evaluate may have changed the store either way.
// announce only decides whether the user is told.
void HabitsModel::evaluateChallenges(Date now, bool announce) {
    const Calendar calendar = services_.calendar();
    const std::optional<ChallengeResult> result =
        challenges_.evaluate(stats_.ledger().allDailyTotals(now, calendar), now, calendar);
    syncChallengeStore();
    if (result && announce) {
        handleChallengeResult(*result);
    }
}

// A completed challenge gets the celebrating face and any other outcome wakeUpHappy. The
// notification also needs the user's setting and the platform's permission.
void HabitsModel::handleChallengeResult(const ChallengeResult& result) {
    const std::string text = Copy::challengeAnnouncement(result);
    const FaceState mood = result.outcome == ChallengeResult::Outcome::completed ? FaceState::celebrating
                                                                                 : FaceState::wakeUpHappy;
    hub_.announce(text, face(mood, hub_.heat()), 8.0);
    if (settings_.notificationsEnabled() && services_.canNotify) {
        notifier_.send("challenge", text);
    }
}

void HabitsModel::check(Date now) {
    // The evening card follows its settings at the next tick, not at the next check.
    if (eveningSettings_ != std::pair(settings_.endOfDayEnabled(), settings_.endOfDayMinute())) {
        restoreEvening(now);
    }
    // A clock set back does not hold the checks off until it catches up.
    if (lastCheck_ && now >= *lastCheck_ && now - *lastCheck_ < 60) {
        return;
    }
    lastCheck_ = now;
    evaluateChallenges(now, true);
    checkEvening(now);
}

// Remembers the settings pair it ran with, so check() notices a later change and calls this again.
void HabitsModel::restoreEvening(Date now) {
    eveningSettings_ = std::pair(settings_.endOfDayEnabled(), settings_.endOfDayMinute());
    const auto clear = [this] {
        if (eveningSummary_) {
            publish(eveningSummary_, std::nullopt, &HabitsModel::eveningSummaryChanged);
        }
    };
    // Run by hand to be looked at: no setting takes it away, only a dismissal.
    if (eveningRunByHand_ && eveningSummary_ && eveningSummary_->dayKey == *eveningRunByHand_) {
        return;
    }
    const std::optional<std::string> fired = defaults_.getString(firedKey);
    // The card is hidden when the feature is off, when it never fired, or when the fired day was
    // dismissed.
    if (!settings_.endOfDayEnabled() || !fired || defaults_.getString(dismissedKey) == fired) {
        clear();
        return;
    }
    const Calendar calendar = services_.calendar();
    const std::optional<Date> window =
        EndOfDayRitualPolicy::windowStart(settings_.endOfDayMinute(), now, calendar);
    // A card fired for the day on which the current window started stays current, even once
    // today's key differs.
    const bool current = *fired == StatsLedger::dayKey(now, calendar) ||
                         (window && *fired == StatsLedger::dayKey(*window, calendar));
    if (!current) {
        clear();
        return;
    }
    // Rebuilds only for a missing card or one for another day, so an unchanged card is not
    // republished on every tick.
    if (!eveningSummary_ || eveningSummary_->dayKey != *fired) {
        publish(eveningSummary_, buildEveningSummary(*fired, now), &HabitsModel::eveningSummaryChanged);
    }
}

// Rebuilds the shown day's summary with fresh ledger totals; does nothing when no card is shown.
void HabitsModel::refreshEvening(Date now) {
    if (eveningSummary_) {
        publish(eveningSummary_, buildEveningSummary(eveningSummary_->dayKey, now),
                &HabitsModel::eveningSummaryChanged);
    }
}

void HabitsModel::checkEvening(Date now) {
    // Restoring first makes the card match the settings before deciding to fire.
    restoreEvening(now);
    if (!settings_.endOfDayEnabled() || !hub_.mayInterrupt()) {
        return;
    }
    const Calendar calendar = services_.calendar();
    const std::optional<std::string> fired = defaults_.getString(firedKey);
    const std::int64_t minute = settings_.endOfDayMinute();
    if (!EndOfDayRitualPolicy::shouldFire(minute, now, fired, settings_.quietHours(), calendar)) {
        return;
    }
    const std::optional<Date> window = EndOfDayRitualPolicy::windowStart(minute, now, calendar);
    if (!window) {
        return;
    }
    const std::string key = StatsLedger::dayKey(*window, calendar);
    // Already fired for this window's day: firing again would repeat the announcement and
    // notification.
    if (fired == key) {
        return;
    }
    const std::vector<DailyTotals> rows = stats_.ledger().dailyTotals(1, *window, calendar);
    // Example: a window day with 240 active seconds is under the 300 minimum and never fires.
    if (rows.empty() || rows.back().activeSeconds < minimumActiveSeconds) {
        return;
    }
    fireEvening(key, now);
    if (settings_.notificationsEnabled() && services_.canNotify) {
        // Safe to dereference here, since fireEvening just published a summary.
        notifier_.send(eveningNotificationId, Copy::eveningNotification(*eveningSummary_));
    }
}

// Fires for today regardless of settings, activity or an earlier firing. The mark is set after
// fireEvening because fireEvening clears it.
void HabitsModel::runEveningCheckNow() {
    const Date now = services_.now();
    const std::string key = StatsLedger::dayKey(now, services_.calendar());
    fireEvening(key, now);
    eveningRunByHand_ = key;
}

void HabitsModel::fireEvening(const std::string& dayKey, Date now) {
    eveningRunByHand_.reset();
    // Removing the dismissal matters when a day fires again: an equal dismissed key would make
    // restoreEvening hide the card at once. The batch writes both keys in one write.
    defaults_.batch([&] {
        defaults_.setString(firedKey, dayKey);
        defaults_.remove(dismissedKey);
    });
    publish(eveningSummary_, buildEveningSummary(dayKey, now), &HabitsModel::eveningSummaryChanged);
    hub_.announce(std::string(Copy::eveningAnnouncement), face(FaceState::hello, hub_.heat()), 8.0);
}

void HabitsModel::dismissEvening() {
    if (!eveningSummary_) {
        return;
    }
    // Persisting the day key keeps this day's card hidden after a restart.
    defaults_.setString(dismissedKey, eveningSummary_->dayKey);
    eveningRunByHand_.reset();
    publish(eveningSummary_, std::nullopt, &HabitsModel::eveningSummaryChanged);
    if (services_.canNotify) {
        notifier_.remove(eveningNotificationId);
    }
    hub_.announce(std::string(Copy::eveningGoodnight), face(FaceState::dozing, hub_.heat()), 4.0);
}

EveningSummary HabitsModel::buildEveningSummary(const std::string& dayKey, Date at) const {
    const Calendar calendar = services_.calendar();
    // A key that names no date falls back to `at`.
    const Date date = StatsLedger::dateForDay(dayKey, calendar).value_or(at);
    const std::vector<DailyTotals> days = stats_.ledger().dailyTotals(1, date, calendar);
    const StatsTotals totals = stats_.ledger().totals(1, date, calendar);
    EveningSummary summary;
    summary.dayKey = dayKey;
    if (!days.empty()) {
        const DailyTotals& day = days.back();
        summary.grade = DailyGrade::evaluate(day);
        // Example: 3600 sweating plus 1200 meltdown seconds gives 4800. Fields left unset keep
        // EveningSummary's defaults when the ledger has no row.
        summary.heatSeconds = day.sweatingSeconds + day.meltdownSeconds;
        summary.breaksTaken = day.breaksTaken;
    }
    if (!totals.culprits.empty()) {
        summary.culprit = totals.culprits.front().name;
    }
    return summary;
}

void HabitsModel::refreshWrappedOffer(Date now) {
    const Calendar calendar = services_.calendar();
    const DateComponents c = calendar.components(now);
    // Ready only on calendar weekday 1 from hour 18 on, and only if not already seen today.
    const bool ready = c.weekday == 1 && c.hour >= 18 &&
                       defaults_.getString(wrappedSeenKey) != StatsLedger::dayKey(now, calendar);
    publish(wrappedReady_, ready, &HabitsModel::wrappedReadyChanged);
}

void HabitsModel::markWrappedSeen(Date now) {
    // Storing today's key keeps refreshWrappedOffer false for the rest of that day.
    defaults_.setString(wrappedSeenKey, StatsLedger::dayKey(now, services_.calendar()));
    publish(wrappedReady_, false, &HabitsModel::wrappedReadyChanged);
}

// Runs for each seeded day so the store treats the edit like live recording.
void HabitsModel::seededStatsChanged(Date day) {
    stats_.setDirty(true);
    stats_.pruneIfNewDay(day);
    stats_.saveIfDue();
}

// Seeds today (i = 0) and the six days before it, each with 21600 active seconds. Prompts follow i
// % 3 (0, 1, 2, 0, 1, 2, 0), breaks go to odd i, and stretch grows 600 per day; for example, i = 6
// gives 7200.
void HabitsModel::seedSampleWeek() {
    const Date now = services_.now();
    const Calendar calendar = services_.calendar();
    constexpr std::array<double, 7> heat{0, 600, 1800, 3600, 900, 2400, 300};
    StatsLedger& ledger = stats_.ledger();
    for (int i = 0; i < 7; ++i) {
        const Date day = calendar.addingDays(-i, now);
        ledger.addActive(21600, day, calendar);
        if (const double h = heat[static_cast<std::size_t>(i)]; h > 0) {
            ledger.addHeat(std::min(h, 3600.0), HeatState::sweating, day, calendar);
            if (h > 3600) {
                ledger.addHeat(h - 3600, HeatState::meltdown, day, calendar);
            }
        }
        for (int p = 0; p < i % 3; ++p) {
            ledger.recordPromptShown(day, calendar);
        }
        if (i % 2 == 1) {
            ledger.recordBreakTaken(day, calendar);
        }
        ledger.recordStretch(3600 + 600 * i, day, calendar);
        seededStatsChanged(day);
    }
    stats_.save();
    emit statsSeeded();
    // Clearing lastCheck_ keeps the next check() from being skipped by the once-a-minute limit.
    lastCheck_.reset();
    evaluateChallenges(now, true);
    restoreEvening(now);
}

// Backdates a break-habit challenge daysAgo days (1 to 6) and meets its `met` most recent days.
// Example: daysAgo 3, met 1 gives yesterday a break, while two and three days ago get none.
void HabitsModel::seedChallengeForDebug(int daysAgo, int met) {
    if (daysAgo < 1 || daysAgo > 6) {
        return;
    }
    const Date now = services_.now();
    const Calendar calendar = services_.calendar();
    const Date start = calendar.addingDays(-daysAgo, now);
    StatsLedger& ledger = stats_.ledger();
    // Yesterday first; today is left open.
    for (int j = 1; j <= daysAgo; ++j) {
        const Date day = calendar.addingDays(-j, now);
        ledger.addActive(600, day, calendar);
        if (j <= met) {
            ledger.recordBreakTaken(day, calendar);
        } else {
            // A break seeded or taken before would meet the day, and the challenge would not be the one
            // asked for.
            ledger.days.at(StatsLedger::dayKey(day, calendar)).breaksTaken = 0;
        }
        seededStatsChanged(day);
    }
    stats_.save();
    challenges_.setActive(
        ActiveChallenge(ChallengeKind::breakHabit, StatsLedger::dayKey(start, calendar), start));
    challenges_.setLastResult(std::nullopt);
    challenges_.save();
    syncChallengeStore();
    lastCheck_.reset();
    evaluateChallenges(now, true);
    restoreEvening(now);
    emit statsSeeded();
}

} // namespace halvrick
