#include "ui/Announcer.h"

#include "ui/Accessibility.h"

#include <QAccessible>

namespace halvrick {

namespace {

const QString notificationName = QStringLiteral("halvrick_announcement");

} // namespace

AccessibleAnnouncer::AccessibleAnnouncer(QWidget& widget) : widget_(&widget) {}

QWidget* AccessibleAnnouncer::notificationOf(const QWidget& widget) {
    return widget.findChild<QWidget*>(notificationName, Qt::FindDirectChildrenOnly);
}

std::unique_ptr<Announcer> AccessibleAnnouncer::copy() const {
    return std::make_unique<AccessibleAnnouncer>(*this);
}

void AccessibleAnnouncer::announce(const QString& text) {
    last_ = text;
    if (!widget_) {
        return;
    }
    // Kept by the widget, not by this announcer: the reader asks for its name after the event.
    QWidget* notification = notificationOf(*widget_);
    if (!notification) {
        // Made on its own and placed after: an interface asked for on the way is then one whose role follows.
        notification = new QWidget;
        Accessibility::setRole(*notification, QAccessible::Notification);
        notification->setObjectName(notificationName);
        notification->setParent(widget_);
        notification->hide();
    }
    notification->setAccessibleName(text);
    QAccessibleEvent shown(notification, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace halvrick
