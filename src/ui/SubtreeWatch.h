#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QEvent;
class QWidget;

namespace halvrick {

// Shows a view the events of one widget and of every widget under it, those made or moved there later
// included (a menu it opens too, a window of its own), and nothing of the rest of the program: a view
// watches its own controls without a filter on the whole application. The watcher sees each event before
// the widget does and stops none. Owned by the view that watches, which ends it before its widgets go (a
// widget going still sends events). Main thread only.
class SubtreeWatch : public QObject {
public:
    using Watcher = std::function<void(QWidget& widget, QEvent& event)>;

    SubtreeWatch(QWidget& root, Watcher watcher);
    ~SubtreeWatch() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject& widget);
    void unwatch(QObject& widget);

    QPointer<QWidget> root_;
    Watcher watcher_;
};

} // namespace halvrick
