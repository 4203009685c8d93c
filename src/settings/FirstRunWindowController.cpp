/*
 * Shows the welcome window until the first run is complete. The window and view are built on the
 * first `show`; later calls only refresh the pea's motion and present the window again. Finishing
 * applies the choices, skipping applies none, and closing from the title bar counts as completion
 * too. Each path runs `complete`, which stores the flag, drops the services and calls `onDone` at
 * most once. The window is then detached from the controller and deleted later.
 */
#include "settings/FirstRunWindowController.h"

#include "model/SettingsStore.h"
#include "pea/AnimatedPeaView.h"
#include "sampling/LoginItemService.h"
#include "sampling/NotificationService.h"
#include "settings/FirstRunView.h"
#include "ui/WindowShell.h"

#include <QEvent>
#include <QVBoxLayout>

namespace halvrick {

FirstRunWindowController::FirstRunWindowController() = default;

// A window still open is deleted at once, with the filter removed first so it no longer reports to
// this controller.
FirstRunWindowController::~FirstRunWindowController() {
    if (window_) {
        window_->removeEventFilter(this);
        delete window_.data();
    }
}

FirstRunView* FirstRunWindowController::view() const {
    return window_ ? window_->findChild<FirstRunView*>() : nullptr;
}

void FirstRunWindowController::show(Services services, std::function<void()> onDone) {
    // Once complete, a later request neither shows the window nor calls the new `onDone`.
    if (completed_) {
        return;
    }
    services_.emplace(std::move(services));
    onDone_ = std::move(onDone);
    const bool firstShow = !window_;
    if (firstShow) {
        window_ = WindowShell::make(QStringLiteral("Halvrick")).release();
        window_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowCloseButtonHint);
        // The choices are read only when the view is built; a later show keeps the boxes as they
        // were.
        const FirstRunView::Choices choices{.packaged = services_->identity.hasIdentifier(),
                                            .openAtLogin = services_->loginItem.isEnabled(),
                                            .loginAvailable = services_->loginItem.isAvailable()};
        // The callbacks may outlive the controller; through the guard they then do nothing.
        QPointer<FirstRunWindowController> self(this);
        auto* view = new FirstRunView(
            choices, services_->clock.now(), services_->clock.calendar(),
            [self](bool openAtLogin, bool notify) {
                if (self) {
                    self->finish(openAtLogin, notify);
                }
            },
            [self] {
                if (self) {
                    self->complete();
                    self->closeWindow();
                }
            },
            window_);
        auto* layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        // The layout's hint includes the view's designed scroll height, so the window keeps that
        // size.
        window_->setFixedSize(layout->sizeHint());
        window_->installEventFilter(this);
    }
    refreshMotion();
    WindowShell::present(*window_, firstShow);
}

void FirstRunWindowController::refreshMotion() {
    FirstRunView* shown = view();
    if (shown && services_) {
        // An unset `reducesMotion` function counts as motion allowed.
        shown->pea().setAnimating(!(services_->reducesMotion && services_->reducesMotion()));
    }
}

void FirstRunWindowController::finish(bool openAtLogin, bool notify) {
    if (!services_) {
        return;
    }
    // A refusal is not this window's to report; the settings window shows it. An entry already as asked
    // is left alone: an unticked box never removes an autostart entry the user keeps switched off.
    if (openAtLogin != services_->loginItem.isEnabled()) {
        services_->loginItem.setEnabled(openAtLogin);
    }
    // An unticked notifications box leaves the stored notification setting as it is.
    if (notify) {
        SettingsStore& settings = services_->settings;
        if (services_->identity.hasIdentifier()) {
            // The answer may come after the window is gone; the store lives as long as the program.
            services_->notifier.requestPermission(
                [&settings](bool granted) { settings.setNotificationsEnabled(granted); });
        } else {
            settings.setNotificationsEnabled(false);
        }
    }
    // `complete` drops the services, so every use of them above has to come first.
    complete();
    closeWindow();
}

void FirstRunWindowController::complete() {
    if (completed_) {
        return;
    }
    completed_ = true;
    if (services_) {
        services_->settings.setHasCompletedFirstRun(true);
    }
    services_.reset();
    // The callback is taken out and cleared before it runs, so a call back into `complete` cannot
    // run it a second time.
    if (auto done = std::move(onDone_)) {
        onDone_ = nullptr;
        done();
    }
}

void FirstRunWindowController::closeWindow() {
    if (!window_) {
        return;
    }
    QWidget* window = window_;
    window_ = nullptr;
    // The filter is removed before `close`, so this close does not come back through
    // `eventFilter`.
    window->removeEventFilter(this);
    window->close();
    window->deleteLater();
}

bool FirstRunWindowController::eventFilter(QObject* watched, QEvent* event) {
    // A close from the title bar counts as completing the first run; the window is already
    // closing, so it is only detached and deleted later.
    if (watched == window_ && event->type() == QEvent::Close) {
        complete();
        QWidget* window = window_;
        window_ = nullptr;
        window->removeEventFilter(this);
        window->deleteLater();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace halvrick
