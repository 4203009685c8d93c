#include "ui/SubtreeWatch.h"

#include <QChildEvent>
#include <QEvent>
#include <QWidget>

namespace halvrick {

SubtreeWatch::SubtreeWatch(QWidget& root, Watcher watcher) : root_(&root), watcher_(std::move(watcher)) {
    watch(root);
}

SubtreeWatch::~SubtreeWatch() {
    if (root_) {
        unwatch(*root_);
    }
}

void SubtreeWatch::watch(QObject& widget) {
    widget.installEventFilter(this);
    for (QWidget* below : widget.findChildren<QWidget*>()) {
        below->installEventFilter(this);
    }
}

void SubtreeWatch::unwatch(QObject& widget) {
    // A widget on its way out has lost its own children already; only its QObject part is left to ask.
    widget.removeEventFilter(this);
    for (QWidget* below : widget.findChildren<QWidget*>()) {
        below->removeEventFilter(this);
    }
}

bool SubtreeWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        // Sent as the child is made: it is a widget already, its subclass not yet.
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType()) {
            watch(*child);
        }
        break;
    case QEvent::ChildRemoved:
        unwatch(*static_cast<QChildEvent*>(event)->child());
        break;
    default:
        break;
    }
    watcher_(*static_cast<QWidget*>(watched), *event);
    return false;
}

} // namespace halvrick
