/*
 * Runs the presence and idle sources against a private dbus-daemon. The bus is started once for
 * the suite when the daemon is installed, and every test is skipped when it is not. Each test
 * opens its own named connections, dropped again in TearDown. Fakes claim well-known names with
 * ownsName and answer calls through FakeService. emitSignal follows every signal with a round
 * trip, so the bus has handled the signal before the test starts waiting. track() wraps a single
 * source in a PresenceTracker that counts how often presence is lost and restored.
 */
#include "PrivateBus.h"
#include "QtTestSupport.h"
#include "sampling/DBusIdleReader.h"
#include "sampling/LogindPresenceSignals.h"
#include "sampling/PresenceTracker.h"
#include "sampling/ScreenSaverPresenceSignals.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QStandardPaths>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace halvrick {
namespace {

class PrivateBusTest : public testing::Test {
protected:
    // Without the daemon bus_ stays null, and SetUp then skips every test.
    static void SetUpTestSuite() {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            return;
        }
        testApplication();
        bus_ = new PrivateBus;
        // The address is empty when the daemon failed to start; SetUp reports problem() in that
        // case.
        address_ = bus_->address();
    }

    static void TearDownTestSuite() {
        delete bus_;
        bus_ = nullptr;
    }

    void SetUp() override {
        if (bus_ == nullptr) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        ASSERT_FALSE(address_.isEmpty()) << "dbus-daemon did not start: " << bus_->problem().toStdString();
    }

    void TearDown() override {
        for (const QString& name : names_) {
            QDBusConnection::disconnectFromBus(name);
        }
    }

    QDBusConnection connect() {
        // connectToBus hands back the existing connection for a name already in use. Names unique
        // across the process therefore give each caller its own peer on the bus.
        static int counter = 0;
        const QString name = QStringLiteral("test-%1").arg(++counter);
        names_.append(name);
        QDBusConnection connection = QDBusConnection::connectToBus(address_, name);
        EXPECT_TRUE(connection.isConnected());
        return connection;
    }

    // Once the bus has answered this connection, it has also handled every earlier request of it, such
    // as the match rules a subscription sent.
    static void roundTrip(const QDBusConnection& connection) {
        // A blocking call to the bus's own GetId; its answer stands for every earlier message of
        // the connection.
        connection.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    }

    static void emitSignal(const QDBusConnection& from, const QString& path, const QString& interface,
                           const QString& name, const QVariantList& arguments) {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
        signal.setArguments(arguments);
        from.send(signal);
        // The round trip makes sure the signal has been handled by the bus before the caller
        // starts waiting for its effect.
        roundTrip(from);
    }

    // A tracker whose only facility that works is the given signal or idle source.
    struct Tracked {
        std::unique_ptr<PresenceTracker> tracker;
        int lost = 0;
        int restored = 0;
    };

    static std::unique_ptr<Tracked> track(std::unique_ptr<PresenceSignalSource> source,
                                          std::vector<std::unique_ptr<IdleReader>> idleReaders = {}) {
        PresenceTracker::Facilities f;
        f.idleReaders = std::move(idleReaders);
        f.microphone = std::make_unique<AsoundMicrophoneProbe>("/nonexistent");
        f.fullScreen = std::make_unique<X11FullScreenProbe>(nullptr);
        if (source) {
            f.signalSources.push_back(std::move(source));
        }
        auto tracked = std::make_unique<Tracked>();
        tracked->tracker = std::make_unique<PresenceTracker>(std::move(f));
        // The tracker owns the callbacks, so they capture the heap-held Tracked by raw pointer.
        // That address stays the same when the unique_ptr is returned.
        Tracked* raw = tracked.get();
        raw->tracker->onPresenceLost = [raw] { ++raw->lost; };
        raw->tracker->onPresenceRestored = [raw] { ++raw->restored; };
        // The callbacks are in place before start, so the first change is counted.
        raw->tracker->start();
        return tracked;
    }

    static inline PrivateBus* bus_ = nullptr;
    static inline QString address_;
    QStringList names_;
};

// Nothing installed on the host (a notification daemon, the accessibility bus) can start on the tests' bus
// and answer in place of their fakes.
TEST_F(PrivateBusTest, StartsNoServiceOfTheHost) {
    QDBusConnectionInterface* bus = connect().interface();
    const QDBusReply<QStringList> activatable = bus->activatableServiceNames();
    ASSERT_TRUE(activatable.isValid()) << activatable.error().message().toStdString();
    // Only the bus itself may be activated, so nothing can be started on demand by name.
    EXPECT_EQ(activatable.value().join(' ').toStdString(), "org.freedesktop.DBus");
    const QDBusReply<void> started = bus->startService(QStringLiteral("org.freedesktop.Notifications"));
    EXPECT_EQ(started.error().type(), QDBusError::ServiceUnknown) << "a notification daemon could be started";
}

// A fake that finds its name taken does not queue for it: the test stops there and names the owner.
TEST_F(PrivateBusTest, AFakeThatCannotHaveItsNameSaysWhoHasIt) {
    QDBusConnection first = connect();
    QDBusConnection second = connect();
    const QString name = QStringLiteral("org.freedesktop.Notifications");
    ASSERT_TRUE(ownsName(first, name));
    const testing::AssertionResult refused = ownsName(second, name);
    EXPECT_FALSE(refused);
    EXPECT_THAT(
        refused.message(),
        testing::HasSubstr("process " + std::to_string(QCoreApplication::applicationPid()) + " owns it"));
    ASSERT_TRUE(first.unregisterService(name));
    // The round trip lets the bus process the release first. Had the second connection been
    // queued, it would own the name now.
    roundTrip(second);
    EXPECT_FALSE(second.interface()->isServiceRegistered(name).value()) << "the refused fake was queued";
}

TEST_F(PrivateBusTest, ScreenSaverActiveChangedMakesTheUserAwayAndBack) {
    QDBusConnection listener = connect();
    QDBusConnection desktop = connect();
    const auto t = track(std::make_unique<ScreenSaverPresenceSignals>(listener));
    // The round trip makes sure the listener's match rules are in place before the desktop sends
    // anything.
    roundTrip(listener);

    const QString freedesktop = QStringLiteral("org.freedesktop.ScreenSaver");
    emitSignal(desktop, QStringLiteral("/org/freedesktop/ScreenSaver"), freedesktop,
               QStringLiteral("ActiveChanged"), {true});
    ASSERT_TRUE(waitUntil([&] { return t->tracker->isAway(); }));
    EXPECT_EQ(t->lost, 1);

    // The same change announced again on a second object is one change, not two.
    emitSignal(desktop, QStringLiteral("/ScreenSaver"), freedesktop, QStringLiteral("ActiveChanged"), {true});
    emitSignal(desktop, QStringLiteral("/ScreenSaver"), freedesktop, QStringLiteral("ActiveChanged"),
               {false});
    ASSERT_TRUE(waitUntil([&] { return !t->tracker->isAway(); }));
    EXPECT_EQ(t->lost, 1);
    EXPECT_EQ(t->restored, 1);

    // The GNOME interface on its own path also counts; this is a new change after the return, so
    // lost reaches 2.
    emitSignal(desktop, QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver"),
               QStringLiteral("ActiveChanged"), {true});
    ASSERT_TRUE(waitUntil([&] { return t->tracker->isAway(); }));
    EXPECT_EQ(t->lost, 2);
}

// A login manager that knows one user with one graphical session, and can be made to forget things.
struct Login1 {
    // Each flag lets one lookup succeed; clearing it makes that lookup answer as an unknown
    // method.
    bool knowsSessionId = true;
    bool knowsPid = true;
    bool knowsUser = true;

    QDBusMessage answer(const QDBusMessage& call) const {
        const QString member = call.member();
        // Only session id "7" is known, and it maps to the _37 path.
        if (member == QLatin1String("GetSession") && knowsSessionId &&
            call.arguments().value(0).toString() == QLatin1String("7")) {
            return call.createReply(
                QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/login1/session/_37"))));
        }
        // Any process id is answered with session c2.
        if (member == QLatin1String("GetSessionByPID") && knowsPid) {
            return call.createReply(
                QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/login1/session/c2"))));
        }
        if (member == QLatin1String("GetUser") && knowsUser && call.arguments().value(0).toUInt() == 1000) {
            return call.createReply(
                QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/login1/user/_1000"))));
        }
        // The user's Display property is a (session id, session path) structure inside a variant;
        // here it points at session _33.
        if (member == QLatin1String("Get") &&
            call.path() == QLatin1String("/org/freedesktop/login1/user/_1000") &&
            call.arguments().value(1).toString() == QLatin1String("Display")) {
            QDBusArgument display;
            display.beginStructure();
            display << QStringLiteral("3")
                    << QDBusObjectPath(QStringLiteral("/org/freedesktop/login1/session/_33"));
            display.endStructure();
            return call.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(display))));
        }
        return unknownMethod(call);
    }
};

struct SessionLookup {
    const char* name;
    QString sessionId;
    Login1 login1;
    QString expectedPath;
};

class LogindSessionLookupTest : public PrivateBusTest, public testing::WithParamInterface<SessionLookup> {};

TEST_P(LogindSessionLookupTest, FindsTheSessionToWatch) {
    const SessionLookup& lookup = GetParam();
    QDBusConnection system = connect();
    QDBusConnection logind = connect();
    FakeService service([&](const QDBusMessage& call) { return lookup.login1.answer(call); });
    ASSERT_TRUE(logind.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &service,
                                             QDBusConnection::SubPath));
    ASSERT_TRUE(ownsName(logind, QStringLiteral("org.freedesktop.login1")));

    // The identity is session id, process id 4242 and user 1000.
    LogindPresenceSignals source(system, {lookup.sessionId, 4242, 1000});
    // The presence callback is not needed; only the path the lookup settles on is checked.
    source.start([](bool) {});
    if (lookup.expectedPath.isEmpty()) {
        // Asking for the user is the last resort; after its failure nothing more is tried.
        ASSERT_TRUE(waitUntil([&] { return service.calls.contains(QStringLiteral("GetUser")); }));
        EXPECT_TRUE(source.sessionPath().isEmpty());
    } else {
        ASSERT_TRUE(waitUntil([&] { return !source.sessionPath().isEmpty(); }))
            << service.calls.join(' ').toStdString();
        EXPECT_EQ(source.sessionPath(), lookup.expectedPath);
    }
}

// An unknown id ("8") or no id falls back to the process lookup. With the process unknown, the
// user's display session is used. With nothing known the path stays empty.
INSTANTIATE_TEST_SUITE_P(
    Lookups, LogindSessionLookupTest,
    testing::Values(
        SessionLookup{"BySessionId", "7", {}, "/org/freedesktop/login1/session/_37"},
        SessionLookup{"ByPidWhenTheIdIsUnknown", "8", {}, "/org/freedesktop/login1/session/c2"},
        SessionLookup{"ByPidWithoutAnId", "", {}, "/org/freedesktop/login1/session/c2"},
        SessionLookup{"UsersDisplaySession", "", {true, false, true}, "/org/freedesktop/login1/session/_33"},
        SessionLookup{"NoSessionAtAll", "7", {false, false, false}, ""}),
    [](const testing::TestParamInfo<SessionLookup>& info) { return std::string(info.param.name); });

TEST_F(PrivateBusTest, LogindLockAndSleepMakeTheUserAwayAndBack) {
    QDBusConnection system = connect();
    QDBusConnection logind = connect();
    QDBusConnection stranger = connect();
    Login1 login1;
    FakeService service([&](const QDBusMessage& call) { return login1.answer(call); });
    ASSERT_TRUE(logind.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &service,
                                             QDBusConnection::SubPath));
    ASSERT_TRUE(ownsName(logind, QStringLiteral("org.freedesktop.login1")));

    auto source =
        std::make_unique<LogindPresenceSignals>(system, LogindPresenceSignals::Identity{"7", 4242, 1000});
    const LogindPresenceSignals* logindSource = source.get();
    const auto t = track(std::move(source));
    // The session path has to be found before the PropertiesChanged signals below can name it, and
    // the round trip puts the source's subscriptions on the bus.
    ASSERT_TRUE(waitUntil([&] { return !logindSource->sessionPath().isEmpty(); }));
    roundTrip(system);

    const QString session = logindSource->sessionPath();
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    const QString changed = QStringLiteral("PropertiesChanged");
    const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
    // Only logind itself speaks for logind, and only LockedHint of the session interface counts.
    emitSignal(stranger, QStringLiteral("/org/freedesktop/login1"),
               QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), {true});
    emitSignal(logind, session, properties, changed,
               {sessionInterface, QVariantMap{{QStringLiteral("IdleHint"), true}}, QStringList{}});
    emitSignal(logind, session, properties, changed,
               {QStringLiteral("org.example.Other"), QVariantMap{{QStringLiteral("LockedHint"), true}},
                QStringList{}});
    emitSignal(logind, session, properties, changed,
               {sessionInterface, QVariantMap{{QStringLiteral("LockedHint"), true}}, QStringList{}});
    ASSERT_TRUE(waitUntil([&] { return t->tracker->isAway(); }));
    EXPECT_EQ(t->lost, 1);

    emitSignal(logind, session, properties, changed,
               {sessionInterface, QVariantMap{{QStringLiteral("LockedHint"), false}}, QStringList{}});
    ASSERT_TRUE(waitUntil([&] { return !t->tracker->isAway(); }));
    EXPECT_EQ(t->restored, 1);

    // PrepareForSleep sent by logind itself counts: true makes the user away and false brings them
    // back. That gives the second loss and return.
    emitSignal(logind, QStringLiteral("/org/freedesktop/login1"),
               QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), {true});
    ASSERT_TRUE(waitUntil([&] { return t->tracker->isAway(); }));
    emitSignal(logind, QStringLiteral("/org/freedesktop/login1"),
               QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), {false});
    ASSERT_TRUE(waitUntil([&] { return !t->tracker->isAway(); }));
    EXPECT_EQ(t->lost, 2);
    EXPECT_EQ(t->restored, 2);
}

TEST_F(PrivateBusTest, IdleTimeComesFromTheFirstDesktopServiceThatAnswers) {
    QDBusConnection session = connect();
    QDBusConnection kde = connect();
    QDBusConnection gnome = connect();
    // The screen saver answers GetSessionIdleTime with 17 seconds; every other call is an unknown
    // method.
    FakeService screenSaver([](const QDBusMessage& call) {
        return call.member() == QLatin1String("GetSessionIdleTime")
                   ? call.createReply(QVariant::fromValue(17u))
                   : unknownMethod(call);
    });
    ASSERT_TRUE(kde.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver));
    ASSERT_TRUE(ownsName(kde, QStringLiteral("org.freedesktop.ScreenSaver")));

    // Both readers take their time from this variable, so the test sets the time by hand.
    double clock = 100;
    std::vector<std::unique_ptr<IdleReader>> readers;
    // The GNOME reader is asked first and the screen saver second; nothing owns GNOME's name yet.
    readers.push_back(
        std::make_unique<DBusIdleReader>(session, DBusIdleReader::gnomeIdleMonitor(), [&] { return clock; }));
    readers.push_back(std::make_unique<DBusIdleReader>(session, DBusIdleReader::freedesktopScreenSaver(),
                                                       [&] { return clock; }));
    // There is no signal source, so idle time is all this tracker knows.
    const auto t = track(nullptr, std::move(readers));
    PresenceTracker& tracker = *t->tracker;

    // Nothing is known before the first answer: present.
    EXPECT_EQ(tracker.secondsSinceLastInput(), 0);
    // GNOME's monitor is missing, so the screen saver's answer (in seconds) is used.
    ASSERT_TRUE(waitUntil([&] { return tracker.secondsSinceLastInput() == 17; }));
    EXPECT_EQ(screenSaver.calls.size(), 1);

    // The reading was just taken, so it is not old at all.
    EXPECT_EQ(tracker.readingLag(), 0);

    // Between answers the idle time is carried forward without asking again, and the reading says how old
    // it is.
    clock = 100.5;
    EXPECT_EQ(tracker.secondsSinceLastInput(), 17.5);
    EXPECT_EQ(tracker.readingLag(), 0.5);
    EXPECT_EQ(screenSaver.calls.size(), 1);

    // GNOME's monitor turns up; the failed service is asked again only after the retry interval.
    std::uint64_t gnomeIdleMilliseconds = 42000;
    // GNOME's monitor answers in milliseconds: 42000 means 42 s and, below, 1500 means 1.5 s.
    FakeService monitor([&](const QDBusMessage& call) {
        return call.member() == QLatin1String("GetIdletime")
                   ? call.createReply(QVariant::fromValue(static_cast<qulonglong>(gnomeIdleMilliseconds)))
                   : unknownMethod(call);
    });
    ASSERT_TRUE(gnome.registerVirtualObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &monitor));
    ASSERT_TRUE(ownsName(gnome, QStringLiteral("org.gnome.Mutter.IdleMonitor")));
    // At 101 the screen saver is asked again and answers 17 afresh. GNOME's monitor is now present
    // but is not asked yet, because its retry time has not come.
    clock = 101;
    ASSERT_TRUE(waitUntil([&] {
        const double idle = tracker.secondsSinceLastInput();
        return screenSaver.calls.size() == 2 && idle == 17;
    }));
    EXPECT_TRUE(monitor.calls.isEmpty());

    // Once retryInterval has passed since the start at 100, GNOME's monitor is asked again. Its
    // answer now comes first.
    clock = 100 + DBusIdleReader::retryInterval;
    ASSERT_TRUE(waitUntil([&] { return tracker.secondsSinceLastInput() == 42; }));
    EXPECT_EQ(monitor.calls.size(), 1);

    // The next answer replaces the carried-forward one.
    gnomeIdleMilliseconds = 1500;
    clock += DBusIdleReader::refreshInterval;
    ASSERT_TRUE(waitUntil([&] { return tracker.secondsSinceLastInput() == 1.5; }));
}

} // namespace
} // namespace halvrick
