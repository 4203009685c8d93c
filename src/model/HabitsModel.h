#pragma once

#include <QObject>
// moc reads this header on its own and fails on the standard <compare> when it is the first standard
// header it meets, as it is through the core headers below.
#include "core/Calendar.h"
#include "core/Challenges.h"
#include "core/DailyGrade.h"
#include "core/Date.h"
#include "core/HeatState.h"
#include "core/PeaFace.h"
#include "model/ChallengeStore.h"
#include "model/EveningSummary.h"
#include "model/Publisher.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace halvrick {

class Defaults;
class NotificationService;
class SettingsStore;
class StatsStore;

// The person's habits as the popover and the history show them: today's grade, the seven-day challenge
// and its result, the evening check-in card and the weekly summary's offer; and the debug seeding of the
// stats ledger. Owns the challenge store. Checked by the app model on its ticks, which it asks to speak.
// Main thread only; views read the getters, redraw on the signals and act through the methods.
class HabitsModel : public QObject, public Publisher<HabitsModel> {
    Q_OBJECT

public:
    struct Services {
        // Wall time.
        std::function<Date()> now;
        // The user's calendar as it is now.
        std::function<Calendar()> calendar;
        // Whether notifications may be posted and removed.
        bool canNotify = false;
    };

    // What the model asks of the hub.
    struct Hub {
        // Says `text` in a bubble and on the popover's card.
        std::function<void(const std::string& text, const std::optional<PeaFace>& face,
                           std::optional<double> seconds)>
            announce;
        // The heat state on show.
        std::function<HeatState()> heat;
        // Whether the person is at the machine and free to hear the evening check-in: present, the pea not
        // kept quiet, no break and no cool-down under way.
        std::function<bool()> mayInterrupt;
    };

    // `settings`, `notifier`, `defaults` and `stats` must outlive the model.
    HabitsModel(SettingsStore& settings, NotificationService& notifier, Defaults& defaults, StatsStore& stats,
                Services services, Hub hub);
    ~HabitsModel() override;

    std::optional<DailyGrade> todayGrade(Date now) const;
    std::optional<ChallengeProgress> challengeProgress(Date now) const;
    void startChallenge(ChallengeKind kind, Date now);
    // Brings the published challenge and result in line with the challenge store.
    void syncChallengeStore();
    // Ends a challenge that is won or lost; only an announced result is spoken and notified.
    void evaluateChallenges(Date now, bool announce);
    // At most once a minute: the challenges and the evening check-in. The evening card follows its
    // settings at every call.
    void check(Date now);

    // Shows the evening card of the last evening that fired, unless it was dismissed.
    void restoreEvening(Date now);
    // Builds the card on show afresh.
    void refreshEvening(Date now);
    void dismissEvening();
    // Fires the evening check-in at most once per evening.
    void checkEvening(Date now);
    // Fires the evening check-in now, with no gate and no notification; its card stays until it is
    // dismissed, whatever the evening check's settings.
    void runEveningCheckNow();
    EveningSummary buildEveningSummary(const std::string& dayKey, Date at) const;

    // Offers the weekly summary on Monday evenings until it is opened that day.
    void refreshWrappedOffer(Date now);
    // The weekly summary was opened today.
    void markWrappedSeen(Date now);

    // Debug: a week of sample days in the stats ledger.
    void seedSampleWeek();
    // Debug: a break challenge started `daysAgo` days ago (1...6) with a break on the `met` latest of them
    // and none on its other past days, whatever the ledger held.
    void seedChallengeForDebug(int daysAgo, int met);

    const std::optional<ActiveChallenge>& activeChallenge() const { return activeChallenge_; }
    const std::optional<ChallengeResult>& challengeResult() const { return challengeResult_; }
    const std::optional<EveningSummary>& eveningSummary() const { return eveningSummary_; }
    bool wrappedReady() const { return wrappedReady_; }
    ChallengeStore& challenges() { return challenges_; }

signals:
    void activeChallengeChanged();
    void challengeResultChanged();
    void eveningSummaryChanged();
    void wrappedReadyChanged();
    // Debug sample data went into the stats ledger.
    void statsSeeded();

private:
    void handleChallengeResult(const ChallengeResult& result);
    // Books a seeded day's changes the way a tick does.
    void seededStatsChanged(Date day);
    // Sets the fired day, clears a dismissal, shows the card and says so.
    void fireEvening(const std::string& dayKey, Date now);

    SettingsStore& settings_;
    NotificationService& notifier_;
    Defaults& defaults_;
    StatsStore& stats_;
    ChallengeStore challenges_;
    Services services_;
    Hub hub_;
    std::optional<ActiveChallenge> activeChallenge_;
    std::optional<ChallengeResult> challengeResult_;
    std::optional<EveningSummary> eveningSummary_;
    bool wrappedReady_ = false;
    std::optional<Date> lastCheck_;
    // Whether the evening check was on, and its minute of day, when the card was last restored.
    std::optional<std::pair<bool, std::int64_t>> eveningSettings_;
    // The day of the evening card run by hand, while it is on show.
    std::optional<std::string> eveningRunByHand_;
};

} // namespace halvrick
