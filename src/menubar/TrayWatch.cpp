#include "menubar/TrayWatch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <cstdlib>

namespace halvrick {

namespace {

constexpr xcb_window_t noWindow = XCB_WINDOW_NONE;

const QString notifierWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString notifierWatcherPath = QStringLiteral("/StatusNotifierWatcher");

// Whether the StatusNotifierItem watcher has a host; only a running watcher may answer.
QDBusMessage hostQuestion() {
    QDBusMessage question = QDBusMessage::createMethodCall(notifierWatcher, notifierWatcherPath,
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
    question << notifierWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
    question.setAutoStartService(false);
    return question;
}

bool saysHostRegistered(const QDBusMessage& answer) {
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
           answer.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

const QNativeInterface::QX11Application* x11() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr && x11->display() != nullptr ? x11 : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const QByteArray& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.constData()),
        nullptr);
    xcb_atom_t found = XCB_ATOM_NONE;
    if (reply != nullptr) {
        found = reply->atom;
        std::free(reply);
    }
    return found;
}

xcb_window_t selectionOwner(xcb_connection_t* connection, xcb_atom_t selection) {
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const xcb_window_t owner = reply != nullptr ? reply->owner : noWindow;
    std::free(reply);
    return owner;
}

// Asks to be told when `window`, another client's, is destroyed, keeping what else this connection asked of
// it (Qt watches the tray's owner too); false when it is gone already.
bool watchDestruction(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    if (attributes == nullptr) {
        return false;
    }
    const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    std::free(attributes);
    // Checked: a window destroyed meanwhile is an answer here, not an error for Qt to report.
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask));
    std::free(error);
    return error == nullptr;
}

} // namespace

SystemTrayWatch::SystemTrayWatch()
    : services_(notifierWatcher, QDBusConnection::sessionBus(),
                QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration) {
    if (const auto* display = x11()) {
        // Qt listens to the root window's structure changes, which carry the MANAGER message.
        manager_ = atom(display->connection(), "MANAGER");
        selection_ =
            atom(display->connection(), "_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(display->display())));
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    connect(&services_, &QDBusServiceWatcher::serviceRegistered, this, &SystemTrayWatch::askHost);
    // The bus's word on a watcher that went may come after another took its name: the watcher there is asked.
    connect(&services_, &QDBusServiceWatcher::serviceUnregistered, this, &SystemTrayWatch::askHost);
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
        bus.connect(notifierWatcher, notifierWatcherPath, notifierWatcher, QString::fromLatin1(signal), this,
                    SLOT(askHost()));
    }
}

SystemTrayWatch::~SystemTrayWatch() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(this);
    }
}

std::unique_ptr<TrayPresence> SystemTrayWatch::trayNow() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    hostUp_ = bus.isConnected() && saysHostRegistered(bus.call(hostQuestion(), QDBus::Block, 2000));
    const std::uint32_t owner = followOwner();
    // As Qt chooses: a StatusNotifierItem host before an XEmbed tray.
    for (const TrayKind kind : {TrayKind::statusNotifier, TrayKind::xembed}) {
        if (kind == TrayKind::statusNotifier ? !hostUp_ : owner == noWindow) {
            continue;
        }
        if (std::unique_ptr<TrayPresence> tray = SystemTrayPresence::make(kind)) {
            held_ = kind;
            heldOwner_ = kind == TrayKind::xembed ? owner : noWindow;
            return tray;
        }
    }
    return nullptr;
}

bool SystemTrayWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    bool changed = false;
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        changed = client->type == manager_ && client->format == 32 && client->data.data32[1] == selection_;
        break;
    }
    case XCB_DESTROY_NOTIFY:
        changed = owner_ != noWindow && static_cast<const xcb_destroy_notify_event_t*>(message)->window == owner_;
        break;
    default:
        break;
    }
    if (changed && !lookQueued_) {
        // Out of Qt's event dispatch, once Qt has followed the change itself, before a tray icon is made.
        lookQueued_ = true;
        QMetaObject::invokeMethod(this, &SystemTrayWatch::look, Qt::QueuedConnection);
    }
    return false;
}

std::uint32_t SystemTrayWatch::followOwner() {
    const auto* display = x11();
    if (display == nullptr || selection_ == XCB_ATOM_NONE) {
        return noWindow;
    }
    xcb_connection_t* connection = display->connection();
    const xcb_window_t owner = selectionOwner(connection, selection_);
    if (owner != owner_) {
        owner_ = owner != noWindow && watchDestruction(connection, owner) ? owner : noWindow;
    }
    return owner_;
}

void SystemTrayWatch::askHost() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    const std::uint64_t question = ++asked_;
    auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(hostQuestion()), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, question](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (question == asked_) {
            hostUp_ = saysHostRegistered(call->reply());
            look();
        }
    });
}

void SystemTrayWatch::look() {
    lookQueued_ = false;
    const std::uint32_t owner = followOwner();
    if (held_ == TrayKind::statusNotifier ? hostUp_ : held_ == TrayKind::xembed && owner == heldOwner_) {
        return;
    }
    const bool had = held_.has_value();
    held_.reset();
    // As Qt chooses: a StatusNotifierItem host before an XEmbed tray. A tray that took the place of the one
    // that held the presence is handed over in its place.
    if ((hostUp_ && hand(TrayKind::statusNotifier)) || (owner != noWindow && hand(TrayKind::xembed))) {
        return;
    }
    if (had && onTrayGone) {
        onTrayGone();
    }
}

bool SystemTrayWatch::hand(TrayKind kind) {
    std::unique_ptr<TrayPresence> tray = SystemTrayPresence::make(kind);
    if (!tray) {
        return false;
    }
    held_ = kind;
    heldOwner_ = kind == TrayKind::xembed ? owner_ : noWindow;
    if (onTray) {
        onTray(std::move(tray));
    }
    return true;
}

} // namespace halvrick
