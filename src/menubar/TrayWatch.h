#pragma once

#include "menubar/TrayPresence.h"

#include <QAbstractNativeEventFilter>
#include <QDBusServiceWatcher>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace halvrick {

// Follows the desktop's tray as it comes and goes for the life of the program: hands over a presence in a
// tray that came, and says when the tray that holds the last one handed over went. Main thread only.
class TrayWatch {
public:
    virtual ~TrayWatch() = default;

    // A tray came: `tray` is the program's presence in it, in place of any handed over before (whose tray
    // went meanwhile, or gave way to this one).
    std::function<void(std::unique_ptr<TrayPresence> tray)> onTray;
    // The tray that holds the presence last handed over went, and no other took its place: that presence
    // shows nothing from now on, and is dropped.
    std::function<void()> onTrayGone;
};

// Watches the XEmbed tray's selection (its owner's MANAGER message on the root window, and the owner's window
// being destroyed) and the StatusNotifierItem watcher (its name on the session bus, its host registering and
// unregistering, each answered by one asynchronous question), so that the program never wakes for it while
// nothing changes. Qt keeps the first kind of tray it found for the life of the process: a tray of the other
// kind coming later is not handed over.
class SystemTrayWatch final : public QObject, public TrayWatch, private QAbstractNativeEventFilter {
    Q_OBJECT

public:
    SystemTrayWatch();
    ~SystemTrayWatch() override;

    // The presence in the tray the desktop has now, if any; called once, at the start, before the watch
    // hands anything over. The one question it asks the session bus waits for its answer.
    std::unique_ptr<TrayPresence> trayNow();

private slots:
    // Asks the StatusNotifierItem watcher, without waiting, whether a host is registered now; with no watcher
    // on the bus the answer is no.
    void askHost();

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // The XEmbed tray's selection owner now, whose destruction is then watched; none off X11.
    std::uint32_t followOwner();
    // Out of the event that told of a change: compares what holds the presence with what is there, and says
    // what went and what came.
    void look();
    // Hands over a presence in the tray of `kind`; false when Qt keeps icons of the other kind.
    bool hand(TrayKind kind);

    QDBusServiceWatcher services_;
    // The root window's MANAGER messages, and the selection of this screen's XEmbed tray; none off X11.
    std::uint32_t manager_ = 0;
    std::uint32_t selection_ = 0;
    // The XEmbed tray's selection owner, whose destruction is watched.
    std::uint32_t owner_ = 0;
    // Whether the StatusNotifierItem watcher last said it has a host.
    bool hostUp_ = false;
    // Questions on their way: only the answer to the last one counts.
    std::uint64_t asked_ = 0;
    // The kind of tray that holds the presence handed over, and for an XEmbed tray its owner.
    std::optional<TrayKind> held_;
    std::uint32_t heldOwner_ = 0;
    bool lookQueued_ = false;
};

} // namespace halvrick
