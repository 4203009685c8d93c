#pragma once

#include "sampling/NotificationService.h"

#include <QString>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace halvrick {

class Announcer;

// What a screen reader has been told of the pea's messages, by each message's identity (a reminder's
// firing, a heads-up, the evening card's day…): a message is said once, when it first lands on a
// surface, and moving between the popover and a bubble, or showing again, says nothing. The popover's
// card slot and the status item share one. Keeps the latest identities only. Main thread only.
class SpokenMessages {
public:
    // More than the messages that can wait at once (a reminder queue, a heads-up, a card).
    static constexpr std::size_t remembered = 64;

    // Says `text` through `announcer`, as plain text, unless the message `key` was said; an empty text
    // says nothing and leaves the message unsaid. True when it spoke.
    bool say(const std::string& key, const QString& text, Announcer& announcer);
    // Another surface said it (a notification, the notch peek): it is not said again here.
    void markSaid(const std::string& key);
    bool wasSaid(const std::string& key) const;
    // Another surface may say it (a notification posted, the server's answer not in yet): a say() for it
    // meanwhile keeps its words, the latest surface's, until the answer.
    void awaitOtherSurface(const std::string& key);
    // The other surface said it, and the kept words go unsaid; or it did not, and they are said now.
    void otherSurfaceAnswered(const std::string& key, bool said);
    // The other surface that said it has taken it away unasked (a notification's server left) and may say
    // it again: it waits for that answer as if never said, with the words a surface here last asked to say
    // it with kept for a refusal. One said here stays said.
    void otherSurfaceLost(const std::string& key);
    // What the notification of the message `key` has done, told to the calls above.
    void followNotification(const std::string& key, NotificationAnswer answer);
    // The texts said here, oldest first, the latest `remembered` of them.
    const std::deque<QString>& log() const { return log_; }

private:
    struct Held {
        QString text;
        // Empty while no surface has asked to say it.
        std::unique_ptr<Announcer> announcer;
    };

    std::unordered_map<std::string, Held> awaited_;
    // Said by another surface, with the words a surface here asked to say it with meanwhile.
    std::unordered_map<std::string, Held> saidElsewhere_;
    std::deque<std::string> order_;
    std::unordered_set<std::string> said_;
    std::deque<QString> log_;
};

} // namespace halvrick
