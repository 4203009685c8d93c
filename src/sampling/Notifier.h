#pragma once

#include "sampling/AppIdentity.h"
#include "sampling/NotificationService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace halvrick {

// Notifications through the desktop's notification server (org.freedesktop.Notifications). Lives
// on the main thread and never waits for the server: every call is asynchronous, and every answer
// and tap arrives through the main thread's event loop. Without a session bus or an identifier it
// shows nothing and reports no permission.
// A notification's number is the server's that gave it, and lives as long as that server owns the name:
// the notifier follows the name's owner, hears taps and closings only from the server that showed the
// notification, and sends a replacement or a close to that server alone, so that a successor, which
// numbers from 1 again, never has another program's notification replaced or closed on an old number.
class Notifier : public QObject, public NotificationService {
    Q_OBJECT

public:
    static constexpr const char* title = "Halvrick";
    // A post the server has not answered by then counts as refused, so that the app's own window says
    // the message; a server started on demand answers well within it. A later answer still records the
    // notification's number, so that it is replaced and closed as any other.
    static constexpr std::chrono::milliseconds answerWait{5000};
    // How long quitting waits for the numbers of posts still unanswered, so that it can close what they
    // showed: a server that answers later than this, or never, does not hold the quit up longer.
    static constexpr std::chrono::milliseconds quitWait{1000};

    // On the session bus.
    explicit Notifier(AppIdentity identity = AppIdentity());
    // `wait` stands for answerWait.
    Notifier(AppIdentity identity, QDBusConnection connection, std::chrono::milliseconds wait = answerWait);
    ~Notifier() override;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    // Called once for each tap on a notification this notifier showed.
    std::function<void()> onOpen;

    void send(const std::string& id, const std::string& body, std::function<void(bool shown)> answered = nullptr,
              std::function<void()> lost = nullptr) override;
    void remove(const std::string& id) override;
    bool showing(const std::string& id) const override;
    // Takes every notification this notifier has on the screen down, as the program quits, those of posts
    // still unanswered included: their answers are waited for up to quitWait, not at all when none is on
    // its way. Returns once the closes are on their way to the bus, which the process may leave right
    // after. Runs no event loop, so that it also serves when the display went and the process is ending
    // through exit(). Nothing is told.
    void closeAll();
    // There is no permission to ask for: notifications can be shown when a server answers.
    void requestPermission(std::function<void(bool granted)> completion) override;
    void refreshPermission(std::function<void(bool authorised)> completion) override;

private slots:
    void actionInvoked(uint number, const QString& action, const QDBusMessage& signal);
    void notificationClosed(uint number, uint reason, const QDBusMessage& signal);
    void ownerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    // Hears once whether a post showed: from the server's answer, or as refused when none came in time.
    struct Answer {
        std::function<void(bool shown)> told;
    };
    using Answers = std::vector<std::shared_ptr<Answer>>;

    // A notification on the screen: its number, and the unique bus name of the server that gave it.
    struct Shown {
        std::uint32_t number = 0;
        QString server;
    };

    // What is known of one id: the notification on the screen, the post on its way with who waits for
    // its answer, and what was asked meanwhile.
    struct Posting {
        std::optional<Shown> shown;
        bool awaitingReply = false;
        // The post on its way replaces the notification of this server.
        std::optional<QString> replacing;
        QString body;
        Answers answers;
        std::optional<QString> nextBody;
        Answers nextAnswers;
        // Of the latest send.
        std::function<void()> lost;
        bool closeOnReply = false;
        // The post on its way, read directly as the program quits.
        std::optional<QDBusPendingCall> call;
    };

    bool usable() const;
    Answers waitFor(std::function<void(bool shown)> answered);
    static void tell(const Answers& answers, bool taken);
    void post(const std::string& id, const QString& body, Answers answers);
    void posted(const std::string& id, const QDBusMessage& reply);
    // The notification a post's answer gives, if it is one on the screen.
    std::optional<Shown> shownBy(const QDBusMessage& reply) const;
    void close(const Shown& notification);
    // The posting showing `number` from the server that sent `signal`.
    std::map<std::string, Posting>::iterator showingFrom(std::uint32_t number, const QDBusMessage& signal);
    bool departed(const QString& server) const;
    void fetchCapabilities();
    static QString shown(const std::string& text);
    QString displayedBody(const QString& body) const;
    void askServer(std::function<void(bool)> completion);

    AppIdentity identity_;
    QDBusConnection connection_;
    std::chrono::milliseconds wait_;
    std::unique_ptr<QDBusServiceWatcher> ownerWatch_;
    std::map<std::string, Posting> postings_;
    // The servers that left lately: an answer of one of them is not a notification on the screen.
    std::deque<QString> departed_;
    // Unknown until the server has said whether it reads markup in bodies.
    std::optional<bool> bodyMarkup_;
    bool fetchingCapabilities_ = false;
    // The last post failed and was logged.
    bool failing_ = false;
};

} // namespace halvrick
