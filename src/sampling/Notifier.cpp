#include "sampling/Notifier.h"

#include "core/DisplayText.h"
#include "sampling/SamplingLog.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVariantMap>
#include <algorithm>
#include <iterator>
#include <utility>

namespace halvrick {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

// A tap on the notification's body arrives as the action "default".
const QStringList actions{QStringLiteral("default"), QStringLiteral("Open")};
constexpr uchar normalUrgency = 1;
constexpr qint32 serverDefaultTimeout = -1;
// Enough to tell a successor's numbers from a predecessor's: only a server that left while its answer was
// on its way is looked up here.
constexpr std::size_t departedKept = 16;
// The bus itself answers at once; a bus that does not is no reason to hold up quitting.
constexpr int busAnswerWaitMs = 2000;
// How often quitting looks whether a post still on its way has been answered.
constexpr unsigned long quitLookInterval = 5;

QDBusMessage methodCall(const QString& method) {
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

// A call to the one server that owns `server`, a unique bus name, which no other connection ever gets.
QDBusMessage callTo(const QString& server, const QString& method) {
    return QDBusMessage::createMethodCall(server, path, interface, method);
}

} // namespace

Notifier::Notifier(AppIdentity identity) : Notifier(std::move(identity), QDBusConnection::sessionBus()) {}

Notifier::Notifier(AppIdentity identity, QDBusConnection connection, std::chrono::milliseconds wait)
    : identity_(std::move(identity)), connection_(std::move(connection)), wait_(wait) {
    if (!usable()) {
        return;
    }
    // Both signals go to every client of whichever server sends them; only a notification's own server is
    // heard about it. No sender is named: naming one makes the subscription wait for the bus to look up
    // its owner.
    connection_.connect(QString(), path, interface, QStringLiteral("ActionInvoked"), this,
                        SLOT(actionInvoked(uint, QString, QDBusMessage)));
    connection_.connect(QString(), path, interface, QStringLiteral("NotificationClosed"), this,
                        SLOT(notificationClosed(uint, uint, QDBusMessage)));
    ownerWatch_ =
        std::make_unique<QDBusServiceWatcher>(service, connection_, QDBusServiceWatcher::WatchForOwnerChange);
    connect(ownerWatch_.get(), &QDBusServiceWatcher::serviceOwnerChanged, this, &Notifier::ownerChanged);
    fetchCapabilities();
}

Notifier::~Notifier() = default;

bool Notifier::usable() const {
    return identity_.hasIdentifier() && connection_.isConnected();
}

void Notifier::send(const std::string& id, const std::string& body, std::function<void(bool shown)> answered,
                    std::function<void()> lost) {
    if (!usable()) {
        if (answered) {
            QMetaObject::invokeMethod(
                this, [answered = std::move(answered)] { answered(false); }, Qt::QueuedConnection);
        }
        return;
    }
    fetchCapabilities();
    const QString text = shown(body);
    Answers answers = waitFor(std::move(answered));
    Posting& posting = postings_[id];
    posting.lost = std::move(lost);
    if (posting.awaitingReply) {
        // Without the server's number a second Notify would show a second notification; the newest
        // body follows as a replacement once the number is known.
        posting.nextBody = text;
        posting.nextAnswers.insert(posting.nextAnswers.end(), answers.begin(), answers.end());
        posting.closeOnReply = false;
        return;
    }
    post(id, text, std::move(answers));
}

Notifier::Answers Notifier::waitFor(std::function<void(bool shown)> answered) {
    if (!answered) {
        return {};
    }
    auto answer = std::make_shared<Answer>(Answer{std::move(answered)});
    QTimer::singleShot(wait_, this, [this, waiting = std::weak_ptr<Answer>(answer)] {
        const std::shared_ptr<Answer> late = waiting.lock();
        if (!late || !late->told) {
            return;
        }
        if (!std::exchange(failing_, true)) {
            qCWarning(samplingLog) << "The notification server has not answered a post in"
                                   << std::chrono::duration<double>(wait_).count()
                                   << "s: the message counts as not shown";
        }
        tell({late}, false);
    });
    return {answer};
}

void Notifier::tell(const Answers& answers, bool taken) {
    for (const std::shared_ptr<Answer>& answer : answers) {
        if (answer->told) {
            std::exchange(answer->told, nullptr)(taken);
        }
    }
}

void Notifier::post(const std::string& id, const QString& body, Answers answers) {
    Posting& posting = postings_[id];
    posting.awaitingReply = true;
    posting.body = body;
    posting.answers = std::move(answers);
    const QString appIcon = QString::fromStdString(*identity_.identifier());
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), appIcon);
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(normalUrgency));
    // A replacement goes to the server that showed the notification alone: another would replace its own
    // notification of that number.
    QDBusMessage call = methodCall(QStringLiteral("Notify"));
    posting.replacing.reset();
    if (posting.shown) {
        call = callTo(posting.shown->server, QStringLiteral("Notify"));
        posting.replacing = posting.shown->server;
    }
    call << QString::fromUtf8(title) << (posting.shown ? posting.shown->number : 0u) << appIcon << shown(title)
         << displayedBody(body) << actions << hints << serverDefaultTimeout;
    // As long as the bus waits for any answer: one that comes after answerWait still gives the number.
    posting.call = connection_.asyncCall(call);
    auto* watcher = new QDBusPendingCallWatcher(*posting.call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        posted(id, finished->reply());
    });
}

void Notifier::posted(const std::string& id, const QDBusMessage& reply) {
    const auto it = postings_.find(id);
    if (it == postings_.end()) {
        return;
    }
    Posting& posting = it->second;
    posting.awaitingReply = false;
    posting.call.reset();
    const Answers answers = std::exchange(posting.answers, {});
    const std::optional<QString> replaced = std::exchange(posting.replacing, std::nullopt);
    const bool failed = reply.type() != QDBusMessage::ReplyMessage;
    if (failed && replaced && departed(*replaced) && !posting.closeOnReply) {
        // The server that showed it left as the replacement went to it: the newest body goes afresh to
        // whichever server has the name now, and whoever waits hears of that post.
        Answers waiting = answers;
        waiting.insert(waiting.end(), posting.nextAnswers.begin(), posting.nextAnswers.end());
        posting.nextAnswers.clear();
        const QString body = posting.nextBody ? *std::exchange(posting.nextBody, std::nullopt) : posting.body;
        post(id, body, std::move(waiting));
        return;
    }
    const std::optional<Shown> nowShown = shownBy(reply);
    // A server that is missing, refuses or died fails every post alike: said once, until one goes through.
    if (nowShown) {
        failing_ = false;
    } else if (failed && !std::exchange(failing_, true)) {
        // The bus's words: a server may put anything in them.
        qCWarning(samplingLog).noquote()
            << "A notification could not be posted:"
            << QString::fromStdString(DisplayText::escapedForLog(reply.errorMessage().toStdString()));
    }
    // A refused replacement leaves the notification shown before as it is.
    if (nowShown) {
        posting.shown = nowShown;
    }
    if (posting.closeOnReply) {
        if (posting.shown) {
            close(*posting.shown);
        }
        postings_.erase(it);
    } else if (posting.nextBody) {
        const QString next = *std::exchange(posting.nextBody, std::nullopt);
        post(id, next, std::exchange(posting.nextAnswers, {}));
    } else if (!posting.shown) {
        postings_.erase(it);
    }
    // Told once the books are straight: whoever waits may send again.
    tell(answers, nowShown.has_value());
}

std::optional<Notifier::Shown> Notifier::shownBy(const QDBusMessage& reply) const {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    const std::uint32_t number = reply.arguments().constFirst().toUInt();
    // The server never hands out 0: that number means "a new notification". A server that has left since it
    // answered took its notification with it.
    if (number == 0 || departed(reply.service())) {
        return std::nullopt;
    }
    return Shown{number, reply.service()};
}

void Notifier::remove(const std::string& id) {
    if (!usable()) {
        return;
    }
    const auto it = postings_.find(id);
    if (it == postings_.end()) {
        return;
    }
    Posting& posting = it->second;
    posting.lost = nullptr;
    if (posting.awaitingReply) {
        posting.closeOnReply = true;
        posting.nextBody.reset();
        // A replacement never posted was never shown.
        QMetaObject::invokeMethod(
            this, [unposted = std::exchange(posting.nextAnswers, {})] { tell(unposted, false); },
            Qt::QueuedConnection);
        return;
    }
    if (posting.shown) {
        close(*posting.shown);
    }
    postings_.erase(it);
}

bool Notifier::showing(const std::string& id) const {
    const auto it = postings_.find(id);
    return it != postings_.end() && it->second.shown.has_value();
}

void Notifier::closeAll() {
    // The answers of posts on their way are read as the bus's thread hands them over, not through the event
    // loop, which the process may never run again. A short sleep between looks: this happens once, at the end.
    const QDeadlineTimer deadline(quitWait);
    const auto answered = [&deadline](const QDBusPendingCall& call) {
        while (!call.isFinished() && !deadline.hasExpired()) {
            QThread::msleep(quitLookInterval);
        }
        return call.isFinished();
    };
    std::vector<Shown> closing;
    const auto closeOnce = [&closing](const Shown& notification) {
        const bool known = std::any_of(closing.begin(), closing.end(), [&](const Shown& other) {
            return other.number == notification.number && other.server == notification.server;
        });
        if (!known) {
            closing.push_back(notification);
        }
    };
    for (const auto& [id, posting] : postings_) {
        if (posting.shown) {
            closeOnce(*posting.shown);
        }
        if (posting.awaitingReply && posting.call && answered(*posting.call)) {
            if (const std::optional<Shown> late = shownBy(posting.call->reply())) {
                closeOnce(*late);
            }
        }
    }
    postings_.clear();
    for (const Shown& notification : closing) {
        close(notification);
    }
    if (!closing.empty()) {
        // The bus answers only once it has read what was sent before the question: the closes have left
        // the process by then, whether or not their server has handled them.
        connection_.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                        QStringLiteral("/org/freedesktop/DBus"),
                                                        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")),
                         QDBus::Block, busAnswerWaitMs);
    }
}

void Notifier::close(const Shown& notification) {
    QDBusMessage call = callTo(notification.server, QStringLiteral("CloseNotification"));
    call << notification.number;
    // Sent without waiting: the reply carries nothing.
    connection_.send(call);
}

std::map<std::string, Notifier::Posting>::iterator Notifier::showingFrom(std::uint32_t number,
                                                                         const QDBusMessage& signal) {
    return std::find_if(postings_.begin(), postings_.end(), [&](const auto& entry) {
        const std::optional<Shown>& onScreen = entry.second.shown;
        return onScreen && onScreen->number == number && onScreen->server == signal.service();
    });
}

bool Notifier::departed(const QString& server) const {
    return std::find(departed_.begin(), departed_.end(), server) != departed_.end();
}

void Notifier::actionInvoked(uint number, const QString&, const QDBusMessage& signal) {
    if (showingFrom(number, signal) != postings_.end() && onOpen) {
        onOpen();
    }
}

void Notifier::notificationClosed(uint number, uint, const QDBusMessage& signal) {
    const auto it = showingFrom(number, signal);
    if (it == postings_.end()) {
        return;
    }
    it->second.shown.reset();
    // A replacement still on its way will be shown as a new notification.
    if (!it->second.awaitingReply) {
        postings_.erase(it);
    }
}

void Notifier::ownerChanged(const QString&, const QString& oldOwner, const QString& newOwner) {
    // A new server may read bodies otherwise.
    if (newOwner != oldOwner) {
        bodyMarkup_.reset();
    }
    // A connection that gives the name up and takes it again answers as its owner again.
    std::erase(departed_, newOwner);
    if (oldOwner.isEmpty()) {
        return;
    }
    departed_.push_back(oldOwner);
    if (departed_.size() > departedKept) {
        departed_.pop_front();
    }
    // Its numbers mean nothing any more: nothing is replaced or closed by them, and whoever sent the
    // notifications hears that they are gone. A replacement on its way to it is posted afresh.
    std::vector<std::function<void()>> gone;
    for (auto it = postings_.begin(); it != postings_.end();) {
        Posting& posting = it->second;
        if (!posting.shown || posting.shown->server != oldOwner) {
            ++it;
            continue;
        }
        posting.shown.reset();
        if (posting.lost) {
            gone.push_back(std::exchange(posting.lost, nullptr));
        }
        it = posting.awaitingReply ? std::next(it) : postings_.erase(it);
    }
    for (const std::function<void()>& lost : gone) {
        lost();
    }
}

void Notifier::fetchCapabilities() {
    if (bodyMarkup_ || fetchingCapabilities_) {
        return;
    }
    fetchingCapabilities_ = true;
    auto* watcher = new QDBusPendingCallWatcher(
        connection_.asyncCall(methodCall(QStringLiteral("GetCapabilities"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        fetchingCapabilities_ = false;
        const QDBusPendingReply<QStringList> reply = *finished;
        if (!reply.isError()) {
            bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
        }
    });
}

QString Notifier::shown(const std::string& text) {
    // Bodies hold user text such as reminders and application names: as in the app's own windows, no
    // control or bidi character reaches the screen (a NUL would even cut the body short on the bus),
    // and a body never grows taller than the screen.
    return QString::fromStdString(DisplayText::neutralised(text, DisplayText::longestText));
}

QString Notifier::displayedBody(const QString& body) const {
    // Never let user text be read as markup, and when the server's reading is not known yet, assume it
    // reads markup.
    return bodyMarkup_.value_or(true) ? body.toHtmlEscaped() : body;
}

void Notifier::requestPermission(std::function<void(bool granted)> completion) {
    askServer(std::move(completion));
}

void Notifier::refreshPermission(std::function<void(bool authorised)> completion) {
    askServer(std::move(completion));
}

void Notifier::askServer(std::function<void(bool)> completion) {
    if (!completion) {
        return;
    }
    if (!usable()) {
        QMetaObject::invokeMethod(
            this, [completion = std::move(completion)] { completion(false); }, Qt::QueuedConnection);
        return;
    }
    // Asking also starts a server that the bus activates on demand.
    auto* watcher = new QDBusPendingCallWatcher(
        connection_.asyncCall(methodCall(QStringLiteral("GetServerInformation"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [completion = std::move(completion)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                completion(!finished->isError());
            });
}

} // namespace halvrick
