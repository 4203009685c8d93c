#pragma once

#include "ui/Announcer.h"

#include <QString>
#include <QWidget>

namespace halvrick::testing_support {

// What `speaker` announced since the last call, then forgotten: the words of its hidden notification, which
// every announcement sets anew (the offscreen platform has no bridge to hear its events by). Empty when it
// said nothing; of several announcements, the last.
inline QString takeAnnounced(QWidget& speaker) {
    QWidget* notification = AccessibleAnnouncer::notificationOf(speaker);
    if (notification == nullptr) {
        return {};
    }
    const QString said = notification->accessibleName();
    notification->setAccessibleName(QString());
    return said;
}

} // namespace halvrick::testing_support
