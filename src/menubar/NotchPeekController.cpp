/*
 * Shows a short message with the pea in a borderless panel centred under the notch of the tray's
 * screen, then slides it out after a set time. show() reuses one panel but builds a new view for
 * each peek, and it schedules both the slide-in and the close. close() starts the slide-out, and
 * orderOut() hides the panel after orderOutDelay. Scheduled callbacks hold weak pointers to the
 * peek state or to self_, so a task that fires after its peek or the controller is gone does
 * nothing.
 */
#include "menubar/NotchPeekController.h"

#include "pea/NotchPeekView.h"
#include "ui/Announcer.h"
#include "ui/PlainText.h"

#include <QVBoxLayout>
#include <QWidget>
#include <cmath>

namespace halvrick {

namespace {

// Floats over everything, full-screen windows included, on every workspace, and never takes the focus;
// bypassing the window manager also lets it cover the top panel where the notch is.
std::unique_ptr<QWidget> makePanel() {
    auto panel =
        std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                               Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                                               Qt::NoDropShadowWindowHint);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // A fixed-size constraint lets adjustSize() in show() fit the panel to its view.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return panel;
}

} // namespace

// self_ is a shared handle to this controller, and tasks capture it weakly, so after destruction
// they find it expired.
NotchPeekController::NotchPeekController(std::unique_ptr<NotchScreenInfo> screens, Scheduler& scheduler)
    : screens_(std::move(screens)), scheduler_(scheduler),
      self_(std::make_shared<NotchPeekController*>(this)) {}

NotchPeekController::~NotchPeekController() {
    // The pending close is cancelled, and any other queued task finds self_ expired.
    if (closeTask_) {
        scheduler_.cancel(*closeTask_);
    }
}

bool NotchPeekController::show(const QString& message, const PeaFace& face, const PeaStyle& style,
                               bool animate, double duration, std::function<void()> onTap) {
    const std::optional<NotchScreen> screen = screens_->trayScreen();
    // With no tray screen or no areas on both sides of the notch there is nothing to peek from,
    // and false tells the caller nothing was shown.
    if (!screen || !screen->auxiliaryTopLeftArea || !screen->auxiliaryTopRightArea) {
        return false;
    }
    const std::optional<double> notchWidth = NotchGeometry::notchWidth(
        *screen->auxiliaryTopLeftArea, *screen->auxiliaryTopRightArea, screen->safeAreaTop);
    if (!notchWidth) {
        return false;
    }
    // The notch's height is taken as the top safe-area inset.
    const double notchHeight = screen->safeAreaTop;
    // A peek already on show loses its pending close, so that close cannot cut the new peek short.
    if (closeTask_) {
        scheduler_.cancel(*closeTask_);
        closeTask_.reset();
    }
    auto state = std::make_shared<NotchPeekState>(message, face, style, animate, std::move(onTap));
    if (!panel_) {
        panel_ = makePanel();
    }
    // state_ is set before the view is swapped, so a pending orderOut() sees a live peek and
    // leaves the panel up.
    state_ = state;
    // The new peek's view replaces the last one's.
    if (view_) {
        panel_->layout()->removeWidget(view_);
        view_->hide();
        view_->deleteLater();
    }
    view_ = new NotchPeekView(state, *notchWidth, notchHeight);
    panel_->layout()->addWidget(view_);
    panel_->adjustSize();
    const QSize size = view_->size();
    // Centres the panel on the screen: on a frame at x 0 and 1512 wide, a 200-wide view starts at
    // 756 − 100 = 656.
    const double left = screen->frame.x() + screen->frame.width() / 2.0 - size.width() / 2.0;
    panel_->setGeometry(static_cast<int>(std::lround(left)), screen->frame.y(), size.width(), size.height());
    panel_->show();
    panel_->raise();
    // Heard as well as seen: a window named by its words, and their alert.
    panel_->setAccessibleName(PlainText::shown(message));
    AccessibleAnnouncer(*panel_).announce(panel_->accessibleName());
    // Drawn hidden first, so that it comes in.
    scheduler_.after(0, [weak = std::weak_ptr<NotchPeekState>(state)] {
        if (const auto shown = weak.lock()) {
            shown->setVisible(true);
        }
    });
    // closeTask_ is reset before close(), so close() does not try to cancel the task that is
    // running it.
    closeTask_ = scheduler_.after(duration, [weak = std::weak_ptr<NotchPeekController*>(self_)] {
        if (const auto self = weak.lock()) {
            (*self)->closeTask_.reset();
            (*self)->close();
        }
    });
    return true;
}

void NotchPeekController::close() {
    if (closeTask_) {
        scheduler_.cancel(*closeTask_);
        closeTask_.reset();
    }
    // A panel that is already closing, never made, or hidden has nothing to slide out.
    if (!panel_ || !panel_->isVisible() || !state_) {
        return;
    }
    // Clearing state_ marks the panel as free for orderOut(); a show() in the meantime sets it
    // again.
    const std::shared_ptr<NotchPeekState> leaving = std::move(state_);
    state_.reset();
    leaving->setVisible(false);
    // The panel stays up for orderOutDelay so the hidden state's slide-out can play.
    scheduler_.after(orderOutDelay, [weak = std::weak_ptr<NotchPeekController*>(self_)] {
        if (const auto self = weak.lock()) {
            (*self)->orderOut();
        }
    });
}

void NotchPeekController::orderOut() {
    // A peek shown while the last one slid out keeps the panel.
    if (state_ || !panel_) {
        return;
    }
    panel_->hide();
    // deleteLater hands the view's deletion to the event loop instead of deleting it during this
    // call.
    if (view_) {
        panel_->layout()->removeWidget(view_);
        view_->deleteLater();
        view_ = nullptr;
    }
}

} // namespace halvrick
