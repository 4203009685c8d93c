/*
 * Creates the settings window on its first show and reuses it on every later one. The window is
 * owned through a unique_ptr, and the view is its child, so both go together. The view receives
 * lambdas that read the public callback members only when called, so the callbacks can be assigned
 * or replaced after construction.
 */
#include "settings/SettingsWindowController.h"

#include "settings/SettingsView.h"
#include "ui/WindowShell.h"

#include <QVBoxLayout>

namespace halvrick {

SettingsWindowController::SettingsWindowController(SettingsStore& settings, NotificationService& notifier,
                                                   LoginItemService& loginItem,
                                                   std::function<StatsReset()> onResetStats,
                                                   std::function<void()> openHistory, AppIdentity identity)
    : onResetStats(std::move(onResetStats)), openHistory(std::move(openHistory)), settings_(settings),
      notifier_(notifier), loginItem_(loginItem), identity_(std::move(identity)) {}

void SettingsWindowController::show() {
    // This is computed before window_ is set, so present() can tell the first show from later
    // ones.
    const bool firstShow = !window_;
    if (firstShow) {
        window_ = WindowShell::make(QStringLiteral("Halvrick Settings"));
        window_->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        window_->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The callbacks are read when used, so that they may be given after the controller is made.
        view_ = new SettingsView(
            settings_, notifier_, loginItem_, identity_,
            [this] { return onResetStats ? onResetStats() : StatsReset::refused; },
            [this] {
                // An unset history callback makes the button do nothing.
                if (openHistory) {
                    openHistory();
                }
            },
            window_.get());
        layout->addWidget(view_);
        // The window's size is fixed to the view's size hint, so the user cannot resize it.
        window_->setFixedSize(view_->sizeHint());
    }
    WindowShell::present(*window_, firstShow);
}

} // namespace halvrick
