#pragma once

#include "menubar/TimedIcon.h"

#include <QAbstractNativeEventFilter>
#include <QDBusServiceWatcher>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QSystemTrayIcon>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QWidget;
class QWindow;

namespace halvrick {

class X11TrayPainter;

// What the status item needs of the desktop's tray. A StatusNotifierItem tray reports no geometry and
// shows the context menu itself; an XEmbed tray reports its icon's geometry.
class TrayPresence {
public:
    enum class Click { trigger, context, other };

    virtual ~TrayPresence() = default;

    // Called on the main thread for each click on the icon.
    std::function<void(Click click)> onClick;
    // Called on the main thread when the icon may have taken another place on screen: the tray took it
    // in, or showed it again.
    std::function<void()> onPlaced;

    // Shows `icon` now; icons given ahead that have not come on show yet are dropped.
    virtual void setIcon(const QIcon& icon) = 0;
    // Shows each of `icons` at its time, after those given before, without the program waking for each.
    // False when this tray cannot: the caller then hands each icon over at its time.
    virtual bool setIconsAhead(const std::vector<TimedIcon>& /*icons*/) { return false; }
    virtual void setToolTip(const QString& text) = 0;
    // The menu the tray shows on a right click; owned by the caller.
    virtual void setContextMenu(QMenu* menu) = 0;
    // The icon's place on screen, when the tray tells.
    virtual std::optional<QRect> geometry() const = 0;
};

// The tray through QSystemTrayIcon. On an XEmbed tray, Qt's tray window is handed one icon that always
// paints the frame on show, and a new frame is drawn straight into that window by an X11TrayPainter:
// Qt's repaint of the window costs far more than the frame itself, eight times a second while the pea
// animates; frames handed over ahead are shown by the X server on its own clock. Qt's store of the window
// then holds an older frame, so an exposed window is drawn afresh here rather than copied from that store.
// A StatusNotifierItem tray gets every new icon through Qt.
class SystemTrayPresence final : public QObject, public TrayPresence {
    Q_OBJECT

public:
    // None when the desktop has no tray.
    static std::unique_ptr<SystemTrayPresence> make();
    ~SystemTrayPresence() override;

    void setIcon(const QIcon& icon) override;
    bool setIconsAhead(const std::vector<TimedIcon>& icons) override;
    void setToolTip(const QString& text) override;
    void setContextMenu(QMenu* menu) override;
    std::optional<QRect> geometry() const override;

    // A widget's new tooltip text reaches the screen only at the next hover: a tooltip on show keeps the
    // old text until it times out. When `owner`'s tooltip reading `before` is on show, it now reads
    // `after`, where it stands; otherwise nothing happens, at the cost of one check.
    static void followShownToolTip(QWidget& owner, const QString& before, const QString& after);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where frames are painted: Qt's XEmbed tray window as last seen, read again only when it changes.
    struct Slot {
        std::uint32_t window = 0;
        QSize size;
        double devicePixelRatio = 1;
    };

    SystemTrayPresence();
    // Qt's XEmbed tray window, once it exists.
    QWidget* embeddedWindow();
    // True when frames go straight into Qt's window.
    bool paintsDirectly();
    void readSlot();
    // Draws the frame on show afresh and hands the painter again the frames to come, which that drops;
    // false when it cannot.
    bool redraw();
    void watchHandle();

    QSystemTrayIcon icon_;
    // The frame on show and those to come, which the icon Qt holds on an XEmbed tray paints.
    std::shared_ptr<std::vector<TimedIcon>> shown_;
    QIcon following_;
    std::unique_ptr<X11TrayPainter> painter_;
    QPointer<QWidget> embedded_;
    // Its native window, which is told of exposures.
    QPointer<QWindow> handle_;
    Slot slot_;
};

// Waits, where there was no tray at start, for one to come.
class TrayWatch {
public:
    virtual ~TrayWatch() = default;

    // Called once, on the main thread, with the presence in the tray that came.
    std::function<void(std::unique_ptr<TrayPresence> tray)> onTray;
};

// Watches for an XEmbed tray taking its selection (the MANAGER message it sends the root window) and for
// a StatusNotifierItem host registering with the watcher, without waking the program meanwhile.
class SystemTrayWatch final : public QObject, public TrayWatch, private QAbstractNativeEventFilter {
    Q_OBJECT

public:
    SystemTrayWatch();
    ~SystemTrayWatch() override;

private slots:
    // Asks the StatusNotifierItem watcher, without waiting, whether a host is registered now.
    void askHost();

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // A tray may have come: the presence goes to onTray once it is in one.
    void look();

    QDBusServiceWatcher services_;
    // The root window's MANAGER messages, and the selection of this screen's XEmbed tray; none off X11.
    std::uint32_t manager_ = 0;
    std::uint32_t selection_ = 0;
    bool found_ = false;
};

} // namespace halvrick
