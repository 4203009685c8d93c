#include "menubar/TraylessWindow.h"

#include "menubar/PopupPanel.h"
#include "model/AppModel.h"
#include "pea/WindowWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <utility>
#include <xcb/xcb.h>
#include <cstdlib>

namespace halvrick {

namespace {

// ICCCM's WM_STATE values.
constexpr std::uint32_t withdrawnState = 0;
constexpr std::uint32_t iconicState = 3;

xcb_connection_t* x11Connection() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

} // namespace

TraylessWindow::TraylessWindow(PopupPanel& panel, AppModel& model) : panel_(panel), model_(model) {
    panel_.installEventFilter(this);
    if (xcb_connection_t* connection = x11Connection()) {
        constexpr char name[] = "WM_STATE";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        if (reply != nullptr) {
            wmState_ = reply->atom;
            std::free(reply);
        }
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

TraylessWindow::~TraylessWindow() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(this);
    }
    panel_.removeEventFilter(this);
    if (watch_) {
        watch_->onChange = nullptr;
    }
}

void TraylessWindow::takeOver() {
    if (isHome()) {
        return;
    }
    panel_.setKind(PopupPanel::Kind::window);
    watch_ = new WindowWatch(panel_);
    watch_->onChange = [this] { model_.setPopoverWatched(watch_->level() == WindowWatch::Level::watched); };
}

void TraylessWindow::giveWay() {
    if (!isHome()) {
        return;
    }
    // Closed while it is still the window, so that what it showed goes where the popover's cards go.
    panel_.hide();
    watch_->onChange = nullptr;
    delete std::exchange(watch_, nullptr);
    panel_.setKind(PopupPanel::Kind::popover);
    followState();
}

bool TraylessWindow::isMinimised() const {
    return isHome() && panel_.isVisible() && (iconic_ || panel_.isMinimized());
}

void TraylessWindow::bringBack(bool activate) {
    iconic_ = false;
    panel_.setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    panel_.showAgain();
    if (activate) {
        panel_.raise();
        panel_.activateWindow();
    }
}

bool TraylessWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &panel_) {
        switch (event->type()) {
        case QEvent::Hide:
        case QEvent::WinIdChange:
            // A window hidden by the program, or a new one, is no longer minimised.
            if (event->type() == QEvent::WinIdChange || !event->spontaneous()) {
                iconic_ = false;
            }
            followState();
            break;
        case QEvent::WindowStateChange:
            followState();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool TraylessWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (!isHome() || eventType != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY ||
        !panel_.testAttribute(Qt::WA_WState_Created)) {
        return false;
    }
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->atom != wmState_ || change->window != static_cast<xcb_window_t>(panel_.internalWinId())) {
        return false;
    }
    // Read as Qt reads it next, so that the window's size is held before Qt takes the window for minimised.
    xcb_connection_t* connection = x11Connection();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, change->window, wmState_, XCB_ATOM_ANY, 0, 1), nullptr);
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
        const std::uint32_t state = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // Withdrawn keeps what it was, as Qt has it.
        iconic_ = state == iconicState || (state == withdrawnState && iconic_);
        followState();
    }
    std::free(reply);
    return false;
}

void TraylessWindow::followState() {
    const QLayout::SizeConstraint wanted = isMinimised() ? QLayout::SetNoConstraint : QLayout::SetFixedSize;
    if (panel_.layout()->sizeConstraint() != wanted) {
        panel_.layout()->setSizeConstraint(wanted);
    }
}

} // namespace halvrick
