/*
 * Speaks each keyed message to a screen reader once, unless another surface such as a notification
 * shows it instead. A key parked by awaitOtherSurface has its words held by say; a refusal speaks
 * them here, a showing marks the key said elsewhere, and a loss reopens the wait with the words
 * kept. said_, order_, awaited_ and log_ stay bounded by remembered.
 */
#include "menubar/SpokenMessages.h"

#include "ui/Announcer.h"
#include "ui/PlainText.h"

#include <QStringList>

namespace halvrick {

bool SpokenMessages::say(const std::string& key, const QString& text, Announcer& announcer) {
    // A reminder's or another program's words: no control or direction characters reach the reader. A
    // card's lines stay lines.
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (const QString plain = PlainText::shown(line).trimmed(); !plain.isEmpty()) {
            lines.append(plain);
        }
    }
    const QString plain = lines.join(QLatin1Char('\n'));
    if (plain.isEmpty()) {
        return false;
    }
    // Already said: a key said elsewhere keeps its newest words, so a later loss of that surface
    // can still speak them here.
    if (wasSaid(key)) {
        if (const auto elsewhere = saidElsewhere_.find(key); elsewhere != saidElsewhere_.end()) {
            elsewhere->second = {plain, announcer.copy()};
        }
        return false;
    }
    // While the other surface has not answered, the newest words replace the held ones and are
    // spoken only if it refuses.
    if (const auto held = awaited_.find(key); held != awaited_.end()) {
        held->second = {plain, announcer.copy()};
        return false;
    }
    markSaid(key);
    log_.push_back(plain);
    // log_ keeps only the last `remembered` texts spoken.
    if (log_.size() > remembered) {
        log_.pop_front();
    }
    announcer.announce(plain);
    return true;
}

void SpokenMessages::awaitOtherSurface(const std::string& key) {
    if (wasSaid(key)) {
        return;
    }
    // An answer for a message already gone is never asked for: such waits are let go in a while.
    if (awaited_.size() >= remembered) {
        awaited_.clear();
    }
    // try_emplace leaves words already held for the key in place.
    awaited_.try_emplace(key);
}

void SpokenMessages::otherSurfaceAnswered(const std::string& key, bool said) {
    const auto held = awaited_.find(key);
    if (said) {
        if (wasSaid(key)) {
            return;
        }
        Held words;
        if (held != awaited_.end()) {
            words = std::move(held->second);
        }
        // markSaid erases the awaited entry, which is why the words were moved out first.
        markSaid(key);
        saidElsewhere_.insert_or_assign(key, std::move(words));
        return;
    }
    if (held == awaited_.end()) {
        return;
    }
    Held words = std::move(held->second);
    awaited_.erase(held);
    // The key has left awaited_ and is not said, so say announces these words at once.
    if (words.announcer) {
        say(key, words.text, *words.announcer);
    }
}

void SpokenMessages::otherSurfaceLost(const std::string& key) {
    const auto elsewhere = saidElsewhere_.find(key);
    if (elsewhere == saidElsewhere_.end()) {
        if (!wasSaid(key)) {
            awaitOtherSurface(key);
        }
        return;
    }
    Held words = std::move(elsewhere->second);
    saidElsewhere_.erase(elsewhere);
    // Forgetting the key as said lets a later refusal or say speak it here with the words it last
    // held.
    said_.erase(key);
    std::erase(order_, key);
    awaitOtherSurface(key);
    awaited_[key] = std::move(words);
}

void SpokenMessages::followNotification(const std::string& key, NotificationAnswer answer) {
    switch (answer) {
    case NotificationAnswer::notSent:
        return;
    case NotificationAnswer::awaited:
        awaitOtherSurface(key);
        return;
    case NotificationAnswer::shown:
    case NotificationAnswer::refused:
        otherSurfaceAnswered(key, answer == NotificationAnswer::shown);
        return;
    case NotificationAnswer::lost:
        otherSurfaceLost(key);
        return;
    }
}

void SpokenMessages::markSaid(const std::string& key) {
    awaited_.erase(key);
    // Said here, or said again elsewhere: whoever says it next starts afresh.
    saidElsewhere_.erase(key);
    // A duplicate keeps its first place in order_, so eviction follows the first saying, not the
    // latest.
    if (!said_.insert(key).second) {
        return;
    }
    order_.push_back(key);
    // Past `remembered` keys the oldest is forgotten and its message may be spoken again.
    if (order_.size() > remembered) {
        said_.erase(order_.front());
        saidElsewhere_.erase(order_.front());
        order_.pop_front();
    }
}

bool SpokenMessages::wasSaid(const std::string& key) const {
    return said_.contains(key);
}

} // namespace halvrick
