/*
 * Exports the Activate slot on a session-bus connection, asks the bus daemon for the well-known
 * name without queueing, and maps its answer onto Claim. An activation that arrives before a
 * handler is set is kept in one flag and handed over by setOnActivate. The static activateRunning
 * is the other process's side, calling Activate on whichever copy owns the name.
 */
#include "app/ActivationService.h"

#include <QDBusMessage>

namespace halvrick {

namespace {

// RequestName's flag: fail rather than wait in the queue for a name another copy owns.
constexpr uint doNotQueue = 4;
// RequestName's answers.
constexpr uint primaryOwner = 1;
constexpr uint exists = 3;
constexpr uint alreadyOwner = 4;

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

} // namespace

ActivationService::ActivationService(QDBusConnection connection) : connection_(std::move(connection)) {
    if (!connection_.isConnected()) {
        return;
    }
    // Registering here, before claimName runs, lets a start that finds the name owned call
    // Activate at once; claimName answers unknown when registration failed.
    exported_ = connection_.registerObject(text(objectPath), this, QDBusConnection::ExportScriptableSlots);
}

ActivationService::Claim ActivationService::claimName(int timeoutMs) {
    if (!exported_) {
        return Claim::unknown;
    }
    QDBusMessage request = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    request << text(serviceName) << doNotQueue;
    const QDBusMessage reply = connection_.call(request, QDBus::Block, timeoutMs);
    // A timeout, an error reply or an odd reply shape gives unknown, never a guess about another
    // copy.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        return Claim::unknown;
    }
    switch (reply.arguments().front().toUInt()) {
    case primaryOwner:
    // This answer comes when this connection already held the name, so it still counts as taken.
    case alreadyOwner:
        return Claim::taken;
    case exists:
        return Claim::heldByAnother;
    default:
        return Claim::unknown;
    }
}

ActivationService::~ActivationService() {
    if (exported_) {
        connection_.unregisterObject(text(objectPath));
    }
}

void ActivationService::setOnActivate(std::function<void()> onActivate) {
    onActivate_ = std::move(onActivate);
    if (onActivate_ && pending_) {
        // Several activations before the handler was set collapse into this one call.
        pending_ = false;
        onActivate_();
    }
}

void ActivationService::Activate() {
    if (onActivate_) {
        onActivate_();
    } else {
        pending_ = true;
    }
}

bool ActivationService::activateRunning(const QDBusConnection& connection, int timeoutMs) {
    if (!connection.isConnected()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(text(serviceName), text(objectPath),
                                                       text(interfaceName), QStringLiteral("Activate"));
    // Only a running copy may answer: the bus must not start one.
    call.setAutoStartService(false);
    return connection.call(call, QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
}

} // namespace halvrick
