#pragma once

#include "menubar/TimedIcon.h"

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
    // Called on the main thread once, as the tray takes the icon (its item registered with the
    // StatusNotifierItem watcher, or its window embedded in an XEmbed tray).
    std::function<void()> onTaken;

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
    // Whether the tray has taken the icon: a tray that answers for itself may still show nothing (a
    // watcher that leaves its properties out of its description makes Qt look for an XEmbed tray).
    virtual bool isTaken() const = 0;
};

// The kinds of tray Qt shows an icon in.
enum class TrayKind { xembed, statusNotifier };

// The tray through QSystemTrayIcon. On an XEmbed tray, Qt's tray window is handed one icon that always
// paints the frame on show, and a new frame is drawn straight into that window by an X11TrayPainter:
// Qt's repaint of the window costs far more than the frame itself, eight times a second while the pea
// animates; frames handed over ahead are shown by the X server on its own clock. Qt's store of the window
// then holds an older frame, so an exposed window is drawn afresh here rather than copied from that store.
// A StatusNotifierItem tray gets every new icon through Qt.
class SystemTrayPresence final : public QObject, public TrayPresence {
    Q_OBJECT

public:
    // The presence in the tray of `kind` that the desktop has now. Qt chooses the kind of its icons as the
    // first is made and keeps it for the life of the process: none when it chose the other kind.
    static std::unique_ptr<SystemTrayPresence> make(TrayKind kind);
    ~SystemTrayPresence() override;

    void setIcon(const QIcon& icon) override;
    bool setIconsAhead(const std::vector<TimedIcon>& icons) override;
    void setToolTip(const QString& text) override;
    void setContextMenu(QMenu* menu) override;
    std::optional<QRect> geometry() const override;
    bool isTaken() const override { return taken_; }

    // A widget's new tooltip text reaches the screen only at the next hover: a tooltip on show keeps the
    // old text until it times out. When `owner`'s tooltip reading `before` is on show, it now reads
    // `after`, where it stands; otherwise nothing happens, at the cost of one check.
    static void followShownToolTip(QWidget& owner, const QString& before, const QString& after);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // The StatusNotifierItem watcher took in an item: the icon's when its service is this process's.
    void itemRegistered(const QString& service);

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
    void take();

    QSystemTrayIcon icon_;
    // The frame on show and those to come, which the icon Qt holds on an XEmbed tray paints.
    std::shared_ptr<std::vector<TimedIcon>> shown_;
    QIcon following_;
    std::unique_ptr<X11TrayPainter> painter_;
    QPointer<QWidget> embedded_;
    // Its native window, which is told of exposures.
    QPointer<QWindow> handle_;
    Slot slot_;
    bool taken_ = false;
};

} // namespace halvrick
