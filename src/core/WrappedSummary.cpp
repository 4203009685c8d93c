/*
 * Builds the weekly summary from ledger totals: a window of seven days ending at endingAt, hot
 * time as sweating plus meltdown seconds, and at most maxCulprits culprits, kept in the order the
 * totals list them. sample fills a fresh StatsLedger with a fixed week of activity and passes its
 * totals through the same constructor.
 */
#include "core/WrappedSummary.h"

#include "core/HeatState.h"
#include "core/StatsLedger.h"

#include <array>

namespace halvrick {

// Going back six days makes the window hold seven calendar days, endingAt included.
WrappedSummary::WrappedSummary(const StatsTotals& totals, Date endingAt, const Calendar& calendar)
    : firstDay(calendar.addingDays(-6, endingAt)), lastDay(endingAt),
      hotSeconds(totals.sweatingSeconds + totals.meltdownSeconds), meltdownSeconds(totals.meltdownSeconds),
      breaksTaken(totals.breaksTaken), breaksAsked(totals.promptsShown),
      longestStretchSeconds(totals.longestStretchSeconds) {
    for (const StatsTotals::Culprit& culprit : totals.culprits) {
        // The cap is checked before the sweat floor, so the loop stops as soon as the list is
        // full.
        if (culprits.size() == maxCulprits) {
            break;
        }
        // Written as a negated comparison so that a NaN sweat figure is skipped as well.
        if (!(culprit.sweatSeconds >= minimumCulpritSweat)) {
            continue;
        }
        // Applications are keyed by the path of their entry; anything else, the system's own entry included,
        // is a bare process, as in History.
        const AppKey::Kind kind = culprit.id.starts_with('/') ? AppKey::Kind::app : AppKey::Kind::process;
        culprits.push_back({AppKey(kind, culprit.id, culprit.name), culprit.sweatSeconds});
    }
}

WrappedSummary WrappedSummary::sample(Date endingAt, const Calendar& calendar) {
    struct SampleApp {
        AppKey key;
        double sweatSeconds;
    };
    const std::array<SampleApp, 4> apps{{
        {AppKey(AppKey::Kind::app, "/Applications/Google Chrome.app", "Google Chrome"), 2160},
        {AppKey(AppKey::Kind::app, "/Applications/Xcode.app", "Xcode"), 1380},
        {AppKey(AppKey::Kind::app, "/Applications/Docker.app", "Docker"), 840},
        {AppKey(AppKey::Kind::process, "node", "node"), 300},
    }};

    StatsLedger ledger;
    for (int i = 0; i < 7; ++i) {
        const Date day = calendar.addingDays(-i, endingAt);
        // The factor cycles 1.0, 1.4, 1.8 by day. Example: on day i = 2, Chrome's 2160 seconds
        // becomes 3888.
        const double factor = 1.0 + 0.4 * (i % 3);
        for (const SampleApp& app : apps) {
            ledger.addSweat(app.sweatSeconds * factor, app.key, day, calendar);
        }
        ledger.addHeat(2400 * factor, HeatState::sweating, day, calendar);
        ledger.addHeat(600 * factor, HeatState::meltdown, day, calendar);
        ledger.addActive(21600, day, calendar);
        // Stretches grow by 17 minutes a day: 80 minutes on day 0, 182 on day 6.
        ledger.recordStretch((80 + 17 * i) * 60.0, day, calendar);
        for (int prompt = 0; prompt < 5; ++prompt) {
            ledger.recordPromptShown(day, calendar);
        }
        // Three breaks on even days and four on odd ones, against five prompts a day: 24 taken and
        // 35 asked over the week.
        for (int taken = 0; taken < 3 + i % 2; ++taken) {
            ledger.recordBreakTaken(day, calendar);
        }
    }
    // Seven days ending at endingAt, the same days filled above.
    return WrappedSummary(ledger.totals(7, endingAt, calendar), endingAt, calendar);
}

} // namespace halvrick
