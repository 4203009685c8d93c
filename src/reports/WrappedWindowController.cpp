/*
 * Builds the weekly summary's card window from a summary taken either from the ledger's last seven
 * days or from the sample week. `show` looks up each culprit's icon, turns the summary into card
 * data, and hands `window_` a new view with an on-screen card and an export function. The export
 * paints that same data, so the saved PNG matches the screen. Only `showLastWeek` marks the
 * summary as seen, and it does so after the window is shown.
 */
#include "reports/WrappedWindowController.h"

#include "core/StatsLedger.h"
#include "model/HabitsModel.h"
#include "model/StatsStore.h"
#include "reports/CardWindowView.h"
#include "reports/WrappedCard.h"
#include "sampling/AppDirectory.h"

namespace halvrick {

WrappedWindowController::WrappedWindowController(const StatsStore& stats, AppDirectory& apps,
                                                 HabitsModel& habits, WallClock clock,
                                                 std::unique_ptr<SavePathChooser> chooser)
    : stats_(stats), apps_(apps), habits_(habits), clock_(std::move(clock)), chooser_(std::move(chooser)) {}

// The name takes the summary's last day as the ledger's day key, so two exports of the same week
// get the same file name.
QString WrappedWindowController::fileName(const WrappedSummary& summary, const Calendar& calendar) {
    return QStringLiteral("Zurez Erazuri %1.png")
        .arg(QString::fromStdString(StatsLedger::dayKey(summary.lastDay, calendar)));
}

CardWindowView* WrappedWindowController::view() const {
    return window_.content();
}

void WrappedWindowController::showLastWeek() {
    const Date now = clock_.now();
    const Calendar calendar = clock_.calendar();
    // Seven days counted back from `now` in the clock's calendar; the summary gets the same `now`
    // and calendar, so its range matches the totals.
    show(WrappedSummary(stats_.ledger().totals(7, now, calendar), now, calendar));
    habits_.markWrappedSeen(clock_.now());
}

void WrappedWindowController::showSample() { show(WrappedSummary::sample(clock_.now(), clock_.calendar())); }

void WrappedWindowController::show(const WrappedSummary& summary) {
    const Calendar calendar = clock_.calendar();
    std::vector<QIcon> icons;
    for (const WrappedSummary::Culprit& culprit : summary.culprits) {
        icons.push_back(apps_.icon(culprit.app));
    }
    const WrappedCardData data = WrappedCardData::of(summary, calendar, std::move(icons));
    // Captures the card data by value and works out the file name once, so a later export paints
    // this snapshot and not the ledger as it stands at export time.
    auto exportCard = [data, name = fileName(summary, calendar)] {
        return CardWindowView::writeCard(
            [data](QPainter& painter, QSizeF size) { WrappedCard::paint(painter, size, data); }, name);
    };
    // The widget and the export both paint from `data`, so the screen and the file show the same
    // card.
    window_.show(new CardWindowView(new WrappedCardWidget(data), exportCard, *chooser_));
}

} // namespace halvrick
