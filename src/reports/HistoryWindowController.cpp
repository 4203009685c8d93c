/*
 * Opens the History & Trends window and, on each show, replaces its content with a new HistoryView
 * wired to the app model. The window shell is built once and kept, while the view is deleted when
 * the window closes and again before each new one is made. Model signals reach the view through a
 * CoalescedRefresh and use the view as their context, so they end with it. Each show also
 * re-evaluates the habit challenges and restores the evening before the window is presented.
 */
#include "reports/HistoryWindowController.h"

#include "model/AppModel.h"
#include "reports/ChallengeSection.h"
#include "reports/HistoryView.h"
#include "sampling/AppDirectory.h"
#include "sampling/SystemTimeSource.h"
#include "ui/CardFiles.h"
#include "ui/CoalescedRefresh.h"
#include "ui/SavePathChooser.h"
#include "ui/WindowShell.h"

#include <QVBoxLayout>
#include <cmath>

namespace halvrick {

// Production wiring: the system clock, its current calendar and a file-dialog chooser; tests use
// the constructor below.
HistoryWindowController::HistoryWindowController(AppModel& model)
    : HistoryWindowController(
          model, [] { return SystemTimeSource().now(); }, &SystemTimeSource::currentCalendar,
          std::make_shared<FileDialogChooser>()) {}

HistoryWindowController::HistoryWindowController(AppModel& model, std::function<Date()> now,
                                                 std::function<Calendar()> calendar,
                                                 std::shared_ptr<SavePathChooser> chooser)
    : model_(model), now_(std::move(now)), calendar_(std::move(calendar)), chooser_(std::move(chooser)) {}

HistoryWindowController::~HistoryWindowController() = default;

HistoryView* HistoryWindowController::view() const {
    return view_.data();
}

void HistoryWindowController::show() {
    // Only the first show builds the shell, its size and its margin-free layout; later shows reuse
    // them.
    const bool firstShow = !window_;
    if (firstShow) {
        // Every show makes its own view, so a closed window keeps none.
        window_ = WindowShell::make(QStringLiteral("History & Trends"), QSize(minimumWidth, minimumHeight),
                                    [this] { delete view_; });
        window_->resize(initialSide, initialSide);
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Deleting a null view does nothing, so this is harmless on a first show or after a close, and
    // the layout never holds two views.
    delete view_;
    AppModel& model = model_;
    HistoryView::Source source{
        {
            [&model]() -> const StatsLedger& { return model.stats().ledger(); },
            now_,
            calendar_,
            [&model](const AppKey& key, int pixels) { return model.appDirectory().image(key, pixels); },
            [&model] { return model.settings().personality(); },
            chooser_,
            &CardFiles::path,
        },
        [&model] { return model.displayOptions().increaseContrast(); },
        [&model, now = now_, calendar = calendar_](QWidget* parent) {
            return new ChallengeSection(model.habits(), now, calendar, parent);
        },
    };
    view_ = new HistoryView(std::move(source), window_.get());
    window_->layout()->addWidget(view_);

    // The ledger books every second; what the window shows moves by the minute, so it reads again once
    // a minute while it is open, and at once when sample data went in.
    auto* refresher = new CoalescedRefresh(*view_, [view = view_.data()] { view->refresh(); });
    // Minute index of the clock: 119 s gives 1 and 120 s gives 2, so load ticks within one minute
    // request nothing and the first tick of a new minute requests one refresh. Shared so every
    // copy of the lambda sees the same last minute.
    auto lastMinute = std::make_shared<double>(std::floor(now_().timeIntervalSince1970() / 60));
    // With the view as context, Qt drops this connection when the view is deleted, so repeated
    // shows don't stack refreshes.
    QObject::connect(&model_, &AppModel::cpuLoadChanged, view_, [refresher, lastMinute, now = now_] {
        const double minute = std::floor(now().timeIntervalSince1970() / 60);
        if (minute != *lastMinute) {
            *lastMinute = minute;
            refresher->request();
        }
    });
    QObject::connect(&model_.habits(), &HabitsModel::statsSeeded, view_,
                     [refresher] { refresher->request(); });
    // The grade's colours follow the desktop's contrast.
    QObject::connect(&model_.displayOptions(), &DisplayOptionsModel::changed, view_,
                     [refresher] { refresher->request(); });

    const Date now = now_();
    model_.habits().evaluateChallenges(now, true);
    model_.habits().restoreEvening(now);
    WindowShell::present(*window_, firstShow);
}

} // namespace halvrick
