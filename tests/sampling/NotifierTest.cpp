#include "sampling/Notifier.h"

#include "PrivateBus.h"
#include "QtTestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QElapsedTimer>
#include <QObject>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVariantMap>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace halvrick {
namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

// A notification server as small as the tests need: it numbers notifications from 1, keeps the
// number of a replaced one and records every call, with the unique bus name of whoever made it.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        uint id = 0;
        QString sender;
    };

    std::vector<Notification> notified;
    std::vector<uint> closed;
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    int capabilityRequests = 0;
    int informationRequests = 0;
    // Answers every Notify with an error.
    bool refuses = false;
    // Shows at once but answers a Notify only this long after, as a server busy starting up does.
    std::chrono::milliseconds answersAfter{0};

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int expireTimeout) {
        if (refuses) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Not now."));
            return 0;
        }
        const uint id = replacesId != 0 ? replacesId : nextId_++;
        notified.push_back({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, id,
                            message().service()});
        if (answersAfter.count() > 0) {
            setDelayedReply(true);
            QTimer::singleShot(answersAfter, this,
                               [bus = connection(), reply = message().createReply(id)] { bus.send(reply); });
        }
        return id;
    }
    void CloseNotification(uint id) {
        closed.push_back(id);
        emit NotificationClosed(id, 3);
    }
    QStringList GetCapabilities() {
        ++capabilityRequests;
        return capabilities;
    }
    QString GetServerInformation(QString& vendor, QString& version, QString& protocolVersion) {
        ++informationRequests;
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        protocolVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    uint nextId_ = 1;
};

class NotifierTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testApplication();
        bus_ = new PrivateBus();
        // Nothing in this process may reach a real desktop's bus; the tests after these find the
        // address they started with.
        savedAddress_ = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")
                            ? std::optional(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
                            : std::nullopt;
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().toUtf8());
    }

    static void TearDownTestSuite() {
        if (savedAddress_) {
            qputenv("DBUS_SESSION_BUS_ADDRESS", *savedAddress_);
        } else {
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
        delete bus_;
        bus_ = nullptr;
    }

    void SetUp() override {
        ASSERT_FALSE(bus_->address().isEmpty())
            << "dbus-daemon did not start: " << bus_->problem().toStdString();
        const QString suffix = QString::number(++connections_);
        serverName_ = QStringLiteral("notification-server-") + suffix;
        clientName_ = QStringLiteral("notifier-") + suffix;
        QDBusConnection serverBus = bus_->connect(serverName_);
        ASSERT_TRUE(serverBus.isConnected());
        ASSERT_TRUE(serverBus.registerObject(
            objectPath, &server_, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(ownsName(serverBus, serviceName));
        ASSERT_TRUE(client().isConnected());
    }

    void TearDown() override {
        QDBusConnection::disconnectFromBus(serverName_);
        QDBusConnection::disconnectFromBus(clientName_);
    }

    QDBusConnection client() const { return bus_->connect(clientName_); }

    QDBusConnection server() const { return QDBusConnection(serverName_); }

    static bool waitFor(const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        return done();
    }

    // The server answers a client's calls in order, so once this answer is back every earlier
    // answer and signal has been handled.
    static void roundTrip(Notifier& notifier) {
        auto answered = std::make_shared<bool>(false);
        notifier.refreshPermission([answered](bool) { *answered = true; });
        ASSERT_TRUE(waitFor([answered] { return *answered; }));
    }

    // Asks, waits for the answer and checks that it came later, on the main thread.
    static std::optional<bool> permission(Notifier& notifier, bool request) {
        auto answer = std::make_shared<std::optional<bool>>();
        auto onMainThread = std::make_shared<bool>(false);
        auto completion = [answer, onMainThread](bool granted) {
            *answer = granted;
            *onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        };
        if (request) {
            notifier.requestPermission(completion);
        } else {
            notifier.refreshPermission(completion);
        }
        EXPECT_FALSE(answer->has_value()) << "answered before returning to the event loop";
        waitFor([answer] { return answer->has_value(); });
        EXPECT_TRUE(*onMainThread);
        return *answer;
    }

    bool waitForNotifications(std::size_t count) {
        return waitFor([&] { return server_.notified.size() >= count; });
    }

    static PrivateBus* bus_;
    static int connections_;
    static inline std::optional<QByteArray> savedAddress_;
    FakeNotificationServer server_;
    QString serverName_;
    QString clientName_;
};

// The program's own warnings while it lives, counted instead of written.
class CountedWarnings {
public:
    CountedWarnings() : previous_(qInstallMessageHandler(&CountedWarnings::handle)) { current_ = this; }
    ~CountedWarnings() {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    CountedWarnings(const CountedWarnings&) = delete;
    CountedWarnings& operator=(const CountedWarnings&) = delete;

    int count = 0;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type == QtWarningMsg && context.category &&
            QString::fromLatin1(context.category).startsWith(QStringLiteral("halvrick."))) {
            ++current_->count;
        } else if (current_->previous_) {
            current_->previous_(type, context, message);
        }
    }

    static inline CountedWarnings* current_ = nullptr;
    QtMessageHandler previous_;
};

PrivateBus* NotifierTest::bus_ = nullptr;
int NotifierTest::connections_ = 0;

TEST_F(NotifierTest, PostsUnderTheAppTitleAndReplacesBySameId) {
    Notifier notifier(AppIdentity(), client());
    notifier.send("rest-prompt", "Time to stretch.");
    ASSERT_TRUE(waitForNotifications(1));
    const FakeNotificationServer::Notification first = server_.notified[0];
    EXPECT_EQ(first.summary, "Halvrick");
    EXPECT_EQ(first.appName, "Halvrick");
    EXPECT_EQ(first.body, "Time to stretch.");
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(first.appIcon, "halvrick");
    EXPECT_EQ(first.actions, QStringList({"default", "Open"}));
    EXPECT_EQ(first.hints.value("desktop-entry").toString(), "halvrick");
    EXPECT_EQ(first.expireTimeout, -1);

    roundTrip(notifier);
    notifier.send("rest-prompt", "Still there?");
    notifier.send("challenge", "Day 3 of 7.");
    ASSERT_TRUE(waitForNotifications(3));
    EXPECT_EQ(server_.notified[1].replacesId, first.id);
    EXPECT_EQ(server_.notified[1].body, "Still there?");
    EXPECT_EQ(server_.notified[2].replacesId, 0u);
    EXPECT_NE(server_.notified[2].id, first.id);
    EXPECT_EQ(server_.capabilityRequests, 1);
}

TEST_F(NotifierTest, SendsBeforeTheServerAnsweredStillReplaceAndKeepOnlyTheNewest) {
    Notifier notifier(AppIdentity(), client());
    notifier.send("reminder-1", "one");
    notifier.send("reminder-1", "two");
    notifier.send("reminder-1", "three");
    ASSERT_TRUE(waitForNotifications(2));
    roundTrip(notifier);
    ASSERT_EQ(server_.notified.size(), 2u);
    EXPECT_EQ(server_.notified[0].body, "one");
    EXPECT_EQ(server_.notified[1].body, "three");
    EXPECT_EQ(server_.notified[1].replacesId, server_.notified[0].id);
    EXPECT_EQ(server_.capabilityRequests, 1);
}

TEST_F(NotifierTest, RemovalClosesTheNotificationOnceItsNumberIsKnown) {
    Notifier notifier(AppIdentity(), client());
    // Removed before the server has answered: the close follows the answer.
    notifier.send("evening-check", "Day's done.");
    notifier.remove("evening-check");
    // Removed after the answer.
    notifier.send("challenge", "Day 3 of 7.");
    ASSERT_TRUE(waitForNotifications(2));
    roundTrip(notifier);
    notifier.remove("challenge");
    ASSERT_TRUE(waitFor([&] { return server_.closed.size() == 2; }));
    EXPECT_EQ(server_.closed[0], server_.notified[0].id);
    EXPECT_EQ(server_.closed[1], server_.notified[1].id);

    // Forgotten once removed: unknown ids close nothing, and a new post starts afresh.
    notifier.remove("challenge");
    notifier.remove("never-sent");
    notifier.send("challenge", "Day 4 of 7.");
    ASSERT_TRUE(waitForNotifications(3));
    roundTrip(notifier);
    EXPECT_EQ(server_.closed.size(), 2u);
    EXPECT_EQ(server_.notified[2].replacesId, 0u);
}

TEST_F(NotifierTest, TapOnOwnNotificationOpensOnceOnTheMainThread) {
    Notifier notifier(AppIdentity(), client());
    int opened = 0;
    bool onMainThread = false;
    notifier.onOpen = [&] {
        ++opened;
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    };
    notifier.send("rest-prompt", "Time to stretch.");
    ASSERT_TRUE(waitForNotifications(1));
    roundTrip(notifier);

    // Every client hears every tap; someone else's comes first and must be ignored.
    emit server_.ActionInvoked(server_.notified[0].id + 100, QStringLiteral("default"));
    emit server_.ActionInvoked(server_.notified[0].id, QStringLiteral("default"));
    ASSERT_TRUE(waitFor([&] { return opened > 0; }));
    roundTrip(notifier);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(onMainThread);
}

TEST_F(NotifierTest, ClosedByTheServerIsForgotten) {
    Notifier notifier(AppIdentity(), client());
    int opened = 0;
    notifier.onOpen = [&] { ++opened; };
    notifier.send("rest-prompt", "Time to stretch.");
    ASSERT_TRUE(waitForNotifications(1));
    roundTrip(notifier);
    const uint id = server_.notified[0].id;

    // Dismissed by the user.
    emit server_.NotificationClosed(id, 2);
    roundTrip(notifier);
    emit server_.ActionInvoked(id, QStringLiteral("default"));
    notifier.remove("rest-prompt");
    notifier.send("rest-prompt", "Time to stretch, again.");
    ASSERT_TRUE(waitForNotifications(2));
    roundTrip(notifier);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(server_.closed.empty());
    EXPECT_EQ(server_.notified[1].replacesId, 0u);
}

TEST_F(NotifierTest, BodyIsEscapedUnlessTheServerReadsNoMarkup) {
    const std::string body = "Tea <b>now</b> & \"later\"";
    const QString escaped = QStringLiteral("Tea &lt;b&gt;now&lt;/b&gt; &amp; &quot;later&quot;");
    struct Case {
        const char* what;
        bool serverReadsMarkup;
        bool capabilitiesKnown;
        QString expected;
    };
    const std::vector<Case> cases{
        {"reads markup", true, true, escaped},
        {"reads no markup", false, true, QString::fromStdString(body)},
        {"not known yet", false, false, escaped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_.notified.clear();
        server_.capabilities = c.serverReadsMarkup ? QStringList{"actions", "body", "body-markup"}
                                                   : QStringList{"actions", "body"};
        Notifier notifier(AppIdentity(), client());
        if (c.capabilitiesKnown) {
            roundTrip(notifier);
        }
        notifier.send("reminder-1", body);
        ASSERT_TRUE(waitForNotifications(1));
        EXPECT_EQ(server_.notified[0].body, c.expected);
    }
}

TEST_F(NotifierTest, UserTextIsNeutralisedAsInTheAppsOwnWindowsAndCapped) {
    std::string endless;
    for (int i = 0; i < 100000; ++i) {
        endless += "drink ";
    }
    struct Case {
        const char* what;
        std::string body;
        // As a server that reads no markup gets it; a server that does gets it escaped.
        QString plain;
    };
    const std::vector<Case> cases{
        {"bidi override", "\u202Eevil\u202C", QStringLiteral("evil")},
        {"embedded NUL", std::string("before\0after", 12), QStringLiteral("before\uFFFDafter")},
        {"bold markup", "<b>x</b>", QStringLiteral("<b>x</b>")},
        {"link markup", "<a href=\"https://x.test\">x</a>",
         QStringLiteral("<a href=\"https://x.test\">x</a>")},
        {"newline", "two\nlines", QStringLiteral("two\uFFFDlines")},
        {"line separator", "a\u2028b", QStringLiteral("a\uFFFDb")},
        {"zero-width space and an emoji joiner", "pay\u200Bpal \U0001F469\u200D\U0001F467",
         QStringLiteral("paypal \U0001F469\u200D\U0001F467")},
        {"invalid UTF-8", std::string("\xFF") + "bad", QStringLiteral("\uFFFDbad")},
        // Cut to 500 characters with the 28 of the prefix.
        {"a hundred thousand characters", endless, QString::fromStdString(endless.substr(0, 471)) + "…"},
    };
    for (const bool readsMarkup : {false, true}) {
        server_.capabilities =
            readsMarkup ? QStringList{"actions", "body", "body-markup"} : QStringList{"actions", "body"};
        Notifier notifier(AppIdentity(), client());
        roundTrip(notifier);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (readsMarkup ? ", markup" : ", no markup"));
            server_.notified.clear();
            notifier.send(std::string("reminder-") + c.what, "You asked me to remind you: " + c.body);
            ASSERT_TRUE(waitForNotifications(1));
            const QString shown = QStringLiteral("You asked me to remind you: ") + c.plain;
            EXPECT_EQ(server_.notified[0].body.toStdString(),
                      (readsMarkup ? shown.toHtmlEscaped() : shown).toStdString());
            EXPECT_EQ(server_.notified[0].summary, "Halvrick");
        }
    }
}

// A server that is gone, refuses or died between posts costs one warning, not one a post; once a post goes
// through again, the next failure is told anew. Nothing waits for it.
TEST_F(NotifierTest, AFailingServerIsToldOnceUntilItWorksAgain) {
    Notifier notifier(AppIdentity(), client());
    CountedWarnings warnings;
    notifier.send("rest-prompt", "Time to stretch.");
    ASSERT_TRUE(waitForNotifications(1));
    roundTrip(notifier);
    EXPECT_EQ(warnings.count, 0);

    server().unregisterService(serviceName);
    notifier.send("rest-prompt", "Time to stretch, again.");
    notifier.send("reminder-1", "Water the plants");
    roundTrip(notifier);
    EXPECT_EQ(warnings.count, 1) << "died";

    ASSERT_TRUE(ownsName(server(), serviceName));
    server_.refuses = true;
    notifier.send("reminder-2", "Call the bank");
    roundTrip(notifier);
    EXPECT_EQ(warnings.count, 1) << "back, but refusing";

    server_.refuses = false;
    notifier.send("reminder-2", "Call the bank");
    ASSERT_TRUE(waitForNotifications(2));
    roundTrip(notifier);
    server_.refuses = true;
    notifier.send("reminder-3", "Stretch");
    roundTrip(notifier);
    EXPECT_EQ(warnings.count, 2) << "worked in between";
    EXPECT_EQ(server_.notified.back().body, "Call the bank");
}

// Each send hears once, later, whether a server took its body: taken, it shows until closed; refused, gone
// or without a bus, it never showed. A replacement waiting for the first answer hears its own.
TEST_F(NotifierTest, EverySendHearsWhetherAServerTookIt) {
    Notifier notifier(AppIdentity(), client());
    std::vector<std::pair<std::string, bool>> answers;
    const auto hear = [&answers](std::string what) {
        return [&answers, what](bool shown) { answers.emplace_back(what, shown); };
    };
    notifier.send("rest-prompt", "one", hear("one"));
    notifier.send("rest-prompt", "two", hear("two"));
    EXPECT_TRUE(answers.empty()) << "answered before returning to the event loop";
    EXPECT_FALSE(notifier.showing("rest-prompt"));
    ASSERT_TRUE(waitForNotifications(2));
    roundTrip(notifier);
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"one", true}, {"two", true}}));
    EXPECT_TRUE(notifier.showing("rest-prompt"));
    emit server_.NotificationClosed(server_.notified[1].id, 2);
    roundTrip(notifier);
    EXPECT_FALSE(notifier.showing("rest-prompt")) << "closed by the person";

    answers.clear();
    server_.refuses = true;
    notifier.send("reminder-1", "Water the plants", hear("refused"));
    roundTrip(notifier);
    server().unregisterService(serviceName);
    notifier.send("reminder-1", "Water the plants", hear("gone"));
    roundTrip(notifier);
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"refused", false}, {"gone", false}}));
    EXPECT_FALSE(notifier.showing("reminder-1"));

    const QString name = QStringLiteral("no-bus-answers");
    {
        const QDBusConnection noBus =
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), name);
        Notifier unusable(AppIdentity(), noBus);
        answers.clear();
        unusable.send("rest-prompt", "Time to stretch.", hear("no bus"));
        EXPECT_TRUE(answers.empty()) << "answered before returning to the event loop";
        ASSERT_TRUE(waitFor([&] { return !answers.empty(); }));
        EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"no bus", false}}));
    }
    QDBusConnection::disconnectFromBus(name);
}

// A notification's number is its server's: when the server leaves, the ids it showed go with it and their
// senders hear so, once; a successor, which numbers from 1 again, never has a notification of its own
// closed, replaced or taken for a tap of ours on an old number's word, nor on the word of a program that
// does not own the name.
TEST_F(NotifierTest, ANotificationsNumberLivesAsLongAsItsServer) {
    Notifier notifier(AppIdentity(), client());
    int opened = 0;
    notifier.onOpen = [&] { ++opened; };
    std::vector<std::string> lost;
    const auto losing = [&lost](std::string id) { return [&lost, id] { lost.push_back(id); }; };
    notifier.send("rest-prompt", "Time to stretch.", nullptr, losing("rest-prompt"));
    notifier.send("reminder-1", "Water the plants", nullptr, losing("reminder-1"));
    notifier.send("evening-check", "Day's done.", nullptr, losing("evening-check"));
    ASSERT_TRUE(waitForNotifications(3));
    roundTrip(notifier);
    notifier.remove("evening-check");
    ASSERT_TRUE(waitFor([&] { return server_.closed.size() == 1; }));

    // The server ends; another takes the name and shows another program's mail as number 1.
    QDBusConnection::disconnectFromBus(serverName_);
    ASSERT_TRUE(waitFor([&] { return lost.size() == 2; }));
    std::sort(lost.begin(), lost.end());
    EXPECT_EQ(lost, (std::vector<std::string>{"reminder-1", "rest-prompt"}));
    EXPECT_FALSE(notifier.showing("rest-prompt"));
    FakeNotificationServer successor;
    const QString successorName = serverName_ + QStringLiteral("-successor");
    const QString mailName = serverName_ + QStringLiteral("-mail");
    QDBusConnection successorBus = bus_->connect(successorName);
    ASSERT_TRUE(successorBus.registerObject(
        objectPath, &successor, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(ownsName(successorBus, serviceName));
    QDBusConnection mail = bus_->connect(mailName);
    QDBusMessage newMail = QDBusMessage::createMethodCall(serviceName, objectPath, serviceName, "Notify");
    newMail << QStringLiteral("Mail") << 0u << QString() << QStringLiteral("New mail") << QString() << QStringList()
            << QVariantMap() << -1;
    mail.asyncCall(newMail);
    ASSERT_TRUE(waitFor([&] { return successor.notified.size() == 1; }));
    ASSERT_EQ(successor.notified[0].id, 1u);

    // "Not now" on the prompt closes nothing there; its tap and closing of number 1 are its mail's.
    notifier.remove("rest-prompt");
    emit successor.ActionInvoked(1, QStringLiteral("default"));
    emit successor.NotificationClosed(1, 2);
    notifier.send("reminder-1", "Water the plants", nullptr, losing("reminder-1, again"));
    ASSERT_TRUE(waitFor([&] { return successor.notified.size() == 2; }));
    roundTrip(notifier);
    EXPECT_EQ(successor.notified[1].replacesId, 0u) << "a new notification, not the old number";
    EXPECT_TRUE(successor.closed.empty());
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(notifier.showing("reminder-1"));

    // A program that does not own the name speaks for no server.
    const uint ours = successor.notified[1].id;
    for (const char* member : {"ActionInvoked", "NotificationClosed"}) {
        QDBusMessage impostor = QDBusMessage::createSignal(objectPath, serviceName, QString::fromLatin1(member));
        impostor << ours;
        impostor << (QByteArray(member) == "ActionInvoked" ? QVariant(QStringLiteral("default")) : QVariant(2u));
        mail.send(impostor);
    }
    roundTrip(notifier);
    EXPECT_TRUE(notifier.showing("reminder-1"));
    EXPECT_EQ(opened, 0);
    // The name's owner does.
    emit successor.ActionInvoked(ours, QStringLiteral("default"));
    ASSERT_TRUE(waitFor([&] { return opened == 1; }));
    notifier.remove("reminder-1");
    ASSERT_TRUE(waitFor([&] { return !successor.closed.empty(); }));
    EXPECT_EQ(successor.closed, std::vector<uint>{ours});
    EXPECT_EQ(lost.size(), 2u);
    QDBusConnection::disconnectFromBus(successorName);
    QDBusConnection::disconnectFromBus(mailName);
}

// A server slower than the wait shows the body all the same: the post counts as not shown when the wait is
// up, and its late answer still gives the number, so that a repost meanwhile replaces the notification
// rather than doubling it, and a removal closes it.
TEST_F(NotifierTest, AnAnswerAfterTheWaitStillGivesTheNumber) {
    using namespace std::chrono_literals;
    // However busy the machine, the wait's timer starts first and ends first.
    Notifier notifier(AppIdentity(), client(), 50ms);
    roundTrip(notifier);
    server_.answersAfter = 400ms;
    std::vector<std::pair<std::string, bool>> answers;
    const auto hear = [&answers](std::string what) {
        return [&answers, what](bool shown) { answers.emplace_back(what, shown); };
    };
    notifier.send("rest-prompt", "Time to stretch.", hear("first"));
    ASSERT_TRUE(waitFor([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"first", false}}));
    EXPECT_FALSE(notifier.showing("rest-prompt"));
    notifier.send("rest-prompt", "Time to stretch, again.", hear("repost"));

    ASSERT_TRUE(waitFor([&] { return server_.notified.size() == 2; }));
    EXPECT_EQ(server_.notified[1].replacesId, server_.notified[0].id) << "replaced, not doubled";
    ASSERT_TRUE(waitFor([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[1], (std::pair<std::string, bool>{"repost", false}));
    ASSERT_TRUE(waitFor([&] { return notifier.showing("rest-prompt"); }));
    notifier.remove("rest-prompt");
    ASSERT_TRUE(waitFor([&] { return server_.closed.size() == 1; }));
    EXPECT_EQ(server_.closed[0], server_.notified[0].id);

    // Removed while the late answer is still on its way: closed once it gives the number.
    notifier.send("reminder-1", "Water the plants", hear("reminder"));
    ASSERT_TRUE(waitFor([&] { return answers.size() == 3; }));
    notifier.remove("reminder-1");
    ASSERT_TRUE(waitFor([&] { return server_.closed.size() == 2; }));
    EXPECT_EQ(server_.closed[1], server_.notified[2].id);
    EXPECT_EQ(server_.notified.size(), 3u);
    EXPECT_EQ(answers.size(), 3u) << "each told once";
}

// Quitting takes down whatever is on the screen, and the closes have left the process when it returns, as
// the process may end at once.
TEST_F(NotifierTest, QuittingClosesEveryNotificationOnTheScreen) {
    {
        Notifier notifier(AppIdentity(), client());
        notifier.send("rest-prompt", "Time to stretch.");
        notifier.send("reminder-1", "Water the plants");
        notifier.send("heads-up", "Busy.");
        ASSERT_TRUE(waitForNotifications(3));
        roundTrip(notifier);
        notifier.remove("heads-up");
        notifier.closeAll();
        QDBusConnection::disconnectFromBus(clientName_);
        EXPECT_FALSE(notifier.showing("rest-prompt"));
    }
    ASSERT_TRUE(waitFor([&] { return server_.closed.size() == 3; }));
    std::vector<uint> closed = server_.closed;
    std::sort(closed.begin(), closed.end());
    EXPECT_EQ(closed, (std::vector<uint>{server_.notified[0].id, server_.notified[1].id, server_.notified[2].id}));
}

// Quitting also closes what posts still unanswered numbered, reading their answers as they come with no
// event loop running (the display may have gone with it): it waits a moment for them, and no longer for a
// server that does not answer, closing each notification once.
TEST_F(NotifierTest, QuittingWaitsAMomentForTheNumbersOfPostsStillUnanswered) {
    using namespace std::chrono_literals;
    server_.answersAfter = 100ms;
    // The program quits on a thread of its own, so that the server, on this one, answers meanwhile.
    std::atomic<bool> quit = false;
    std::atomic<bool> shownFirst = false;
    const std::unique_ptr<QThread> program(QThread::create([&] {
        Notifier notifier(AppIdentity(), client());
        notifier.send("rest-prompt", "Time to stretch.");
        QDeadlineTimer deadline(10s);
        while (!notifier.showing("rest-prompt") && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        shownFirst = notifier.showing("rest-prompt");
        // A replacement of the notification on show, and a new one, both unanswered as quitting begins.
        notifier.send("rest-prompt", "Still there?");
        notifier.send("reminder-1", "Water the plants");
        notifier.closeAll();
        quit = true;
    }));
    program->start();
    ASSERT_TRUE(waitFor([&] { return quit.load(); }));
    program->wait();
    ASSERT_TRUE(shownFirst);
    // On the same connection as the closes, so that they have all been handled.
    Notifier notifier(AppIdentity(), client());
    roundTrip(notifier);
    ASSERT_EQ(server_.notified.size(), 3u);
    std::vector<uint> closed = server_.closed;
    std::sort(closed.begin(), closed.end());
    EXPECT_EQ(closed, (std::vector<uint>{server_.notified[0].id, server_.notified[2].id}))
        << "the replaced notification closed once, the new one closed too";

    // A server that never answers holds quitting up a moment alone.
    server_.closed.clear();
    server_.answersAfter = 1h;
    notifier.send("rest-prompt", "Time to stretch.");
    QElapsedTimer quitting;
    quitting.start();
    notifier.closeAll();
    EXPECT_LT(quitting.elapsed(), std::chrono::milliseconds(Notifier::quitWait + 4s).count());
    roundTrip(notifier);
    EXPECT_TRUE(server_.closed.empty());
}

TEST_F(NotifierTest, PermissionMeansAServerAnswers) {
    Notifier notifier(AppIdentity(), client());
    EXPECT_EQ(permission(notifier, true), true);
    EXPECT_EQ(permission(notifier, false), true);

    server().unregisterService(serviceName);
    EXPECT_EQ(permission(notifier, true), false);
    EXPECT_EQ(permission(notifier, false), false);
}

TEST_F(NotifierTest, WithoutASessionBusNothingIsShownAndPermissionIsRefused) {
    const QString name = QStringLiteral("no-bus");
    {
        const QDBusConnection noBus =
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), name);
        ASSERT_FALSE(noBus.isConnected());
        Notifier notifier(AppIdentity(), noBus);
        notifier.send("rest-prompt", "Time to stretch.");
        notifier.remove("rest-prompt");
        EXPECT_EQ(permission(notifier, true), false);
        EXPECT_EQ(permission(notifier, false), false);
    }
    QDBusConnection::disconnectFromBus(name);
}

TEST_F(NotifierTest, WithoutAnIdentifierNothingIsShownOrAsked) {
    Notifier notifier(AppIdentity::withoutIdentifier(), client());
    notifier.send("rest-prompt", "Time to stretch.");
    notifier.remove("rest-prompt");
    EXPECT_EQ(permission(notifier, true), false);
    EXPECT_EQ(permission(notifier, false), false);

    // The same connection, so anything the first notifier sent would have arrived first.
    Notifier witness(AppIdentity(), client());
    witness.send("challenge", "Day 3 of 7.");
    ASSERT_TRUE(waitForNotifications(1));
    roundTrip(witness);
    ASSERT_EQ(server_.notified.size(), 1u);
    EXPECT_EQ(server_.notified[0].body, "Day 3 of 7.");
    EXPECT_EQ(server_.informationRequests, 1);
    EXPECT_EQ(server_.capabilityRequests, 1);
}

} // namespace
} // namespace halvrick

#include "NotifierTest.moc"
