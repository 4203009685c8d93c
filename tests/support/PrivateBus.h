#pragma once

#include "EndProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace halvrick {

// A bus daemon of our own for the tests of this process, started at construction. Its configuration lists
// none of the host's service folders: a notification daemon or anything else installed on the machine
// cannot start on demand and answer in place of the test's own fakes.
class PrivateBus {
public:
    PrivateBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=" HALVRICK_TEST_BUS_CONFIG), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address")});
        // Generous: a full test run loads the machine.
        if (!daemon_.waitForStarted(10'000)) {
            problem_ = daemon_.errorString();
            return;
        }
        // The daemon prints its address once it accepts connections.
        const QDeadlineTimer deadline(30'000);
        while (!daemon_.canReadLine() && daemon_.state() == QProcess::Running && !deadline.hasExpired()) {
            daemon_.waitForReadyRead(100);
        }
        if (daemon_.canReadLine()) {
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        } else {
            problem_ = QString::fromUtf8(daemon_.readAllStandardError()).trimmed();
        }
    }
    ~PrivateBus() { endProcess(daemon_); }

    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon could not be started; problem() then says why, as far as it is known.
    const QString& address() const { return address_; }
    const QString& problem() const { return problem_; }

    QDBusConnection connect(const QString& name) const {
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess daemon_;
    QString address_;
    QString problem_;
};

// Takes a well-known name for a fake service. registerService never queues behind another owner: a fake
// that only waits for the name would leave whoever holds it to answer the code under test.
inline ::testing::AssertionResult ownsName(QDBusConnection connection, const QString& name) {
    if (connection.registerService(name)) {
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << name.toStdString() << " could not be taken on the test bus";
    QDBusConnectionInterface* bus = connection.interface();
    if (bus == nullptr) {
        return failure << ": the connection is not open";
    }
    if (const QDBusReply<uint> owner = bus->servicePid(name); owner.isValid()) {
        return failure << ": process " << owner.value() << " owns it";
    }
    return failure << ": " << connection.lastError().message().toStdString();
}

// Answers every method call on one object through a handler, as a desktop service would.
class FakeService : public QDBusVirtualObject {
public:
    using Handler = std::function<QDBusMessage(const QDBusMessage&)>;

    explicit FakeService(Handler handler) : handler_(std::move(handler)) {}

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls.append(message.member());
        connection.send(handler_(message));
        return true;
    }

    QStringList calls;

private:
    Handler handler_;
};

inline QDBusMessage unknownMethod(const QDBusMessage& call) {
    return call.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no such thing"));
}

} // namespace halvrick
