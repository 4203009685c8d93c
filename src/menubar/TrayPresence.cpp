#include "menubar/TrayPresence.h"

#include "menubar/X11TrayPainter.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QGuiApplication>
#include <QIconEngine>
#include <QToolTip>
#include <QWidget>
#include <QWindow>
#include <X11/Xlib.h>
#include <algorithm>
#include <iterator>

// Xlib's name for its event type hides Qt's.
#undef Expose

namespace halvrick {

namespace {

using Shown = std::vector<TimedIcon>;

// The first icon of `shown` whose time has not come.
Shown::const_iterator toCome(const Shown& shown) {
    const auto now = TimedIcon::Clock::now();
    return std::find_if(shown.begin(), shown.end(), [now](const TimedIcon& icon) { return icon.at > now; });
}

// The icon of `shown` on show now: the last whose time has come.
const QIcon& onShow(const Shown& shown) {
    static const QIcon none;
    if (shown.empty()) {
        return none;
    }
    const auto next = toCome(shown);
    return next == shown.begin() ? shown.front().icon : std::prev(next)->icon;
}

// Paints whichever icon of the shared list is on show at the time.
class FollowingIconEngine final : public QIconEngine {
public:
    explicit FollowingIconEngine(std::shared_ptr<Shown> shown) : shown_(std::move(shown)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        onShow(*shown_).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return onShow(*shown_).pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return onShow(*shown_).pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return onShow(*shown_).actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return onShow(*shown_).availableSizes(mode, state);
    }
    bool isNull() override { return onShow(*shown_).isNull(); }
    QString key() const override { return QStringLiteral("halvrick.following"); }
    QIconEngine* clone() const override { return new FollowingIconEngine(shown_); }

private:
    std::shared_ptr<Shown> shown_;
};

// Qt's name for its XEmbed tray window.
const QString embeddedWindowName = QStringLiteral("QSystemTrayIconSys");

std::unique_ptr<X11TrayPainter> painterForThisDisplay() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        return nullptr;
    }
    // Frames ahead go over a connection of their own to the same display.
    const char* display = x11->display() != nullptr ? XDisplayString(x11->display()) : nullptr;
    return X11TrayPainter::make(x11->connection(), display != nullptr ? display : "");
}

} // namespace

std::unique_ptr<SystemTrayPresence> SystemTrayPresence::make(TrayKind kind) {
    // Qt asks whether a StatusNotifierItem host is registered as its first tray icon is made, and keeps that
    // answer: it is asked only once a tray is known to be there, and the kind that tray was is kept here.
    static std::optional<TrayKind> kept;
    if (kept && *kept != kind) {
        return nullptr;
    }
    kept = kind;
    return std::unique_ptr<SystemTrayPresence>(new SystemTrayPresence());
}

SystemTrayPresence::SystemTrayPresence()
    : shown_(std::make_shared<Shown>()), following_(new FollowingIconEngine(shown_)),
      painter_(painterForThisDisplay()) {
    // Heard before the icon first shows, which is when Qt's item registers.
    QDBusConnection::sessionBus().connect(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                          QStringLiteral("/StatusNotifierWatcher"),
                                          QStringLiteral("org.kde.StatusNotifierWatcher"),
                                          QStringLiteral("StatusNotifierItemRegistered"), this,
                                          SLOT(itemRegistered(QString)));
    connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (!onClick) {
            return;
        }
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            onClick(Click::trigger);
            break;
        case QSystemTrayIcon::Context:
            onClick(Click::context);
            break;
        default:
            onClick(Click::other);
            break;
        }
    });
}

SystemTrayPresence::~SystemTrayPresence() {
    // Qt's window goes with icon_, after the members its events would reach here.
    if (embedded_) {
        embedded_->removeEventFilter(this);
    }
    if (handle_) {
        handle_->removeEventFilter(this);
    }
}

void SystemTrayPresence::setIcon(const QIcon& icon) {
    shown_->assign(1, TimedIcon{TimedIcon::Clock::now(), icon});
    if (paintsDirectly() && painter_->show(slot_.window, slot_.size, slot_.devicePixelRatio, icon)) {
        return;
    }
    icon_.setIcon(embeddedWindow() != nullptr ? following_ : icon);
    // A tray learns of the item only once it has an icon.
    if (!icon_.isVisible()) {
        icon_.show();
        // Watched from its first showing: the tray takes it in later.
        embeddedWindow();
    }
}

bool SystemTrayPresence::setIconsAhead(const std::vector<TimedIcon>& icons) {
    if (!paintsDirectly() || !painter_->showAhead(slot_.window, slot_.size, slot_.devicePixelRatio, icons)) {
        return false;
    }
    // Only the icon on show now and those to come are kept.
    const auto next = toCome(*shown_);
    if (next != shown_->cbegin()) {
        shown_->erase(shown_->begin(), std::prev(next));
    }
    shown_->insert(shown_->end(), icons.begin(), icons.end());
    return true;
}

bool SystemTrayPresence::paintsDirectly() {
    QWidget* window = embeddedWindow();
    // Until Qt's window holds the following icon, its own repaints would bring an old frame back.
    return window != nullptr && painter_ && icon_.icon().cacheKey() == following_.cacheKey() &&
           window->isVisible();
}

void SystemTrayPresence::readSlot() {
    const Slot before = slot_;
    slot_ = embedded_ ? Slot{static_cast<std::uint32_t>(embedded_->winId()), embedded_->size(),
                             embedded_->devicePixelRatioF()}
                      : Slot{};
    const auto next = toCome(*shown_);
    if (next == shown_->cend() || (slot_.window == before.window && slot_.size == before.size &&
                                   slot_.devicePixelRatio == before.devicePixelRatio)) {
        return;
    }
    // Frames still to come were drawn for the slot as it was: they are sent again for this one.
    redraw();
}

bool SystemTrayPresence::redraw() {
    if (shown_->empty() || !paintsDirectly() ||
        !painter_->show(slot_.window, slot_.size, slot_.devicePixelRatio, onShow(*shown_))) {
        return false;
    }
    if (const auto next = toCome(*shown_); next != shown_->cend()) {
        painter_->showAhead(slot_.window, slot_.size, slot_.devicePixelRatio,
                            std::vector<TimedIcon>(next, shown_->cend()));
    }
    return true;
}

void SystemTrayPresence::watchHandle() {
    // An old handle is left as it is: it may be on its way out with the widget, and its events no longer
    // count here.
    QWindow* handle = embedded_ ? embedded_->windowHandle() : nullptr;
    if (handle != handle_) {
        handle_ = handle;
        if (handle_) {
            handle_->installEventFilter(this);
        }
    }
}

bool SystemTrayPresence::eventFilter(QObject* watched, QEvent* event) {
    if (watched == embedded_) {
        switch (event->type()) {
        case QEvent::WinIdChange:
            watchHandle();
            readSlot();
            break;
        case QEvent::Resize:
        case QEvent::Show:
        // A new screen may bring another device pixel ratio.
        case QEvent::ScreenChangeInternal:
            readSlot();
            break;
        case QEvent::Move:
            // A parent-relative background shows another part of the tray.
            if (paintsDirectly()) {
                painter_->retakeBackground();
                redraw();
            }
            break;
        default:
            break;
        }
    } else if (watched == handle_ && event->type() == QEvent::Expose && handle_->isExposed()) {
        // Shown by the tray: the icon may stand somewhere new.
        take();
        if (onPlaced) {
            onPlaced();
        }
        if (embedded_->testAttribute(Qt::WA_Mapped) && paintsDirectly()) {
            // Qt would copy its store, which holds whatever frame it last painted itself. The tray may
            // have drawn a new background meanwhile.
            painter_->retakeBackground();
            if (redraw()) {
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void SystemTrayPresence::itemRegistered(const QString& service) {
    if (taken_) {
        return;
    }
    // Qt's item registers under a bus name of its own connection; the bus says whose process owns it.
    QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    question << service.section(QLatin1Char('/'), 0, 0);
    auto* answer = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(question), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<uint> pid = *call;
        if (pid.isValid() && pid.value() == static_cast<uint>(QCoreApplication::applicationPid())) {
            take();
        }
    });
}

void SystemTrayPresence::take() {
    if (!taken_) {
        taken_ = true;
        if (onTaken) {
            onTaken();
        }
    }
}

QWidget* SystemTrayPresence::embeddedWindow() {
    if (!embedded_ && icon_.isVisible()) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == embeddedWindowName) {
                embedded_ = widget;
                widget->installEventFilter(this);
                watchHandle();
                readSlot();
                break;
            }
        }
    }
    return embedded_;
}

void SystemTrayPresence::setToolTip(const QString& text) {
    const QString before = icon_.toolTip();
    icon_.setToolTip(text);
    // A StatusNotifierItem host is told of the change and asks again; Qt's XEmbed window is not.
    if (QWidget* window = embeddedWindow()) {
        followShownToolTip(*window, before, text);
    }
}

void SystemTrayPresence::followShownToolTip(QWidget& owner, const QString& before, const QString& after) {
    if (!QToolTip::isVisible() || before == after || QToolTip::text() != before) {
        return;
    }
    // The pointer rests on the icon while its tooltip is up: the tooltip stays where it is.
    QToolTip::showText(QCursor::pos(), after, &owner);
}

void SystemTrayPresence::setContextMenu(QMenu* menu) { icon_.setContextMenu(menu); }

std::optional<QRect> SystemTrayPresence::geometry() const {
    const QRect rect = icon_.geometry();
    return rect.isEmpty() ? std::nullopt : std::optional(rect);
}

} // namespace halvrick
