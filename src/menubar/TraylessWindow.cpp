#include "menubar/TraylessWindow.h"

#include "menubar/PopupPanel.h"
#include "model/Copy.h"
#include "pea/WindowWatch.h"
#include "ui/WindowKeys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <string_view>
#include <utility>
#include <xcb/xcb.h>
#include <cstdlib>

namespace halvrick {

namespace {

// ICCCM's WM_STATE values.
constexpr std::uint32_t withdrawnState = 0;
constexpr std::uint32_t iconicState = 3;

QString text(std::string_view copy) {
    return QString::fromUtf8(copy.data(), static_cast<qsizetype>(copy.size()));
}

xcb_connection_t* x11Connection() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, std::string_view name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

} // namespace

TraylessWindow::TraylessWindow(PopupPanel& panel, Hooks hooks) : panel_(panel), hooks_(std::move(hooks)) {
    panel_.installEventFilter(this);
    if (xcb_connection_t* connection = x11Connection()) {
        wmState_ = atom(connection, "WM_STATE");
        frameExtents_ = atom(connection, "_NET_FRAME_EXTENTS");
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
    delete note_;
}

void TraylessWindow::takeOver() {
    if (isHome()) {
        return;
    }
    panel_.setKind(PopupPanel::Kind::window);
    watch_ = new WindowWatch(panel_);
    watch_->onChange = [this] {
        if (hooks_.watched) {
            hooks_.watched(watch_->level() == WindowWatch::Level::watched);
        }
    };
}

void TraylessWindow::giveWay() {
    if (!isHome()) {
        return;
    }
    // Closed while it is still the window, so that what it showed goes where the popover's cards go.
    panel_.hide();
    closeNote();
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
        case QEvent::Show:
            closeNote();
            // A new native window, not mapped yet: it goes where the last one stood.
            if (isHome() && client_) {
                place(QRect(*client_, panel_.size()));
            }
            break;
        case QEvent::Resize:
            // Its size follows its content, which may grow it past the bottom of the screen. Qt resizes it
            // where it believes it stands, which a new window's framing may have misled.
            if (isHome() && client_ && !event->spontaneous() && panel_.isVisible() && !isMinimised()) {
                place(QRect(*client_, panel_.size()));
            }
            break;
        case QEvent::Close:
            // Closed by the person (its close button, Ctrl+W), not by the session ending; told once it is gone.
            if (isHome() && !told_ && !qGuiApp->isSavingSession()) {
                QMetaObject::invokeMethod(this, &TraylessWindow::tellWhereItWent, Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool TraylessWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (!isHome() || eventType != "xcb_generic_event_t" || !panel_.testAttribute(Qt::WA_WState_Created)) {
        return false;
    }
    const auto window = static_cast<xcb_window_t>(panel_.internalWinId());
    if (event->response_type == (XCB_CONFIGURE_NOTIFY | 0x80)) {
        // Sent by the window manager as it puts the window somewhere or the person moves it: where the inside
        // stands on the screen, in its pixels. The server's own tells of a frame perhaps still on its way.
        const auto* configure = static_cast<const xcb_configure_notify_event_t*>(message);
        if (configure->window == window && panel_.isVisible() && !isMinimised()) {
            const qreal ratio = panel_.devicePixelRatioF();
            client_ = QPoint(qRound(configure->x / ratio), qRound(configure->y / ratio));
        }
        return false;
    }
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY || change->window != window) {
        return false;
    }
    if (change->atom == frameExtents_) {
        readFrameExtents(change->window);
        return false;
    }
    if (change->atom != wmState_) {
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

void TraylessWindow::place(QRect client) {
    if (hooks_.screens) {
        const QRect frame = client.marginsAdded(margins_);
        client.moveTopLeft(PopoverPlacement::keptInside(frame, hooks_.screens()) +
                           QPoint(margins_.left(), margins_.top()));
    }
    client_ = client.topLeft();
    // Given even where Qt has it already: a new native window takes its place from here, not from the
    // window manager's choice.
    panel_.setGeometry(client);
}

void TraylessWindow::readFrameExtents(std::uint32_t window) {
    xcb_connection_t* connection = x11Connection();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, frameExtents_, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) >= 16) {
        // Left, right, top, bottom, in the display's pixels.
        const auto* extents = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        const qreal ratio = panel_.devicePixelRatioF();
        const auto scaled = [ratio](std::uint32_t value) { return qRound(value / ratio); };
        margins_ = QMargins(scaled(extents[0]), scaled(extents[2]), scaled(extents[1]), scaled(extents[3]));
    }
    std::free(reply);
}

void TraylessWindow::tellWhereItWent() {
    if (told_ || !isHome() || panel_.isVisible()) {
        return;
    }
    told_ = true;
    // A message box of its own: it comes up over whatever is open, and a screen reader says it as an alert.
    note_ = new QMessageBox(QMessageBox::Information, QStringLiteral("Halvrick"), text(Copy::windowClosedTitle));
    note_->setAttribute(Qt::WA_DeleteOnClose);
    note_->setInformativeText(text(Copy::windowClosedNote));
    QPushButton* quit = note_->addButton(text(Copy::quitHalvrick), QMessageBox::DestructiveRole);
    note_->setDefaultButton(note_->addButton(QMessageBox::Ok));
    note_->setEscapeButton(note_->defaultButton());
    // A held Return presses its button once, as in every other window of ours.
    WindowKeys::install(*note_);
    connect(quit, &QPushButton::clicked, this, [this] {
        if (hooks_.quit) {
            hooks_.quit();
        }
    });
    note_->show();
    note_->raise();
    note_->activateWindow();
}

void TraylessWindow::closeNote() {
    if (note_) {
        note_->close();
    }
}

void TraylessWindow::followState() {
    const QLayout::SizeConstraint wanted = isMinimised() ? QLayout::SetNoConstraint : QLayout::SetFixedSize;
    if (panel_.layout()->sizeConstraint() != wanted) {
        panel_.layout()->setSizeConstraint(wanted);
    }
}

} // namespace halvrick
