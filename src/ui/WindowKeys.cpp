#include "ui/WindowKeys.h"

#include "ui/KeyboardServer.h"
#include "ui/ReturnKey.h"
#include "ui/X11KeyboardServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>
#include <vector>

namespace halvrick::WindowKeys {

namespace {

constexpr const char* marker = "halvrickWindowKeys";

bool isReturn(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isSpace(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Select;
}

// Space types where text is typed; elsewhere it presses, as Return and Enter do everywhere.
bool presses(int key, const QWidget& receiver) {
    return isReturn(key) || (isSpace(key) && !receiver.testAttribute(Qt::WA_InputMethodEnabled));
}

// The button a Space press presses at once: an enabled one but one that opens its menu as the key goes
// down, which it readies for the keyboard itself.
QAbstractButton* pressedBySpace(QWidget& receiver) {
    auto* button = qobject_cast<QAbstractButton*>(&receiver);
    const auto* tool = qobject_cast<const QToolButton*>(&receiver);
    return button && button->isEnabled() && !(tool && tool->menu()) ? button : nullptr;
}

// A key pressed is owned from its press until the server says it was let go, and nothing else hears of it
// meanwhile. Qt's marks and moments cannot tell a held key from new presses: once a screen reader listens,
// its bridge holds every key event and posts a copy without the moment, and a busy moment loses the mark.
// One for the whole application: a key goes to the focused widget before any window of it hears of it, and
// only an application's filter sees it there, once whichever road it came (the bridge takes the original
// at the window, before any widget). Its work for an event that is no key is two comparisons.
class Filter final : public QObject {
public:
    Filter(QObject* parent, std::shared_ptr<KeyboardServer> keyboard)
        : QObject(parent), keyboard_(std::move(keyboard)) {
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &Filter::forgetKeysLetGo);
        followWindowsMade();
    }

    void useKeyboard(std::shared_ptr<KeyboardServer> keyboard) {
        keyboard_ = std::move(keyboard);
        owned_.clear();
        followWindowsMade();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::PlatformSurface) {
            followFocusInto(*watched, static_cast<QPlatformSurfaceEvent&>(*event));
            return false;
        }
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType()) {
            return false;
        }
        auto& widget = *static_cast<QWidget*>(watched);
        auto& key = static_cast<QKeyEvent&>(*event);
        if (event == delivering_) {
            // An owned press on its way up: a Return that reached the window, nothing inside having taken it.
            return widget.isWindow() && ReturnKey::is(key) && ReturnKey::answerInWindow(widget) && eaten(key);
        }
        const int code = key.key();
        if (!isReturn(code) && !isSpace(code)) {
            return false;
        }
        const auto held =
            std::find_if(owned_.begin(), owned_.end(), [code](const Owned& o) { return o.key == code; });
        if (held != owned_.end()) {
            if (type == QEvent::KeyRelease && isLetGo(key)) {
                owned_.erase(held);
            }
            return eaten(key);
        }
        if (type != QEvent::KeyPress || !presses(code, widget) || !covers(widget)) {
            return false;
        }
        // The repeat of a press that went elsewhere, to another program.
        if (key.isAutoRepeat()) {
            return eaten(key);
        }
        // Owned before anything is pressed: the press may open a dialog that runs until it closes, and the
        // key's repeats meanwhile go to it.
        owned_.push_back({code, key.nativeScanCode()});
        if (QAbstractButton* button = isSpace(code) ? pressedBySpace(widget) : nullptr) {
            button->click();
        } else {
            deliver(widget, key);
        }
        return eaten(key);
    }

private:
    struct Owned {
        int key;
        quint32 scanCode;
    };

    static bool eaten(QKeyEvent& key) {
        key.accept();
        return true;
    }

    // Whether the release of an owned key is its being let go, not the release of one of its repeats.
    bool isLetGo(const QKeyEvent& release) const {
        if (release.isAutoRepeat()) {
            return false;
        }
        return keyboard_->releasesOnlyWhenLetGo() ||
               !keyboard_->isDown(release.nativeScanCode()).value_or(false);
    }

    // A key let go before another window got the keyboard sent its release to the one before, to one that
    // closed, that a dialog blocks or to another program, and none comes here: once the keyboard moves, a
    // key that was not down as it came is owned no longer. One still held then stays owned, its repeats and
    // release coming to the window that has the keyboard, however late the program hears of them. Where the
    // server did not say, the keys down now stand in. Where it cannot tell, Qt makes the repeats itself and
    // stops them as the keyboard moves.
    void forgetKeysLetGo(QWindow* now) {
        std::erase_if(owned_, [this, now](const Owned& owned) {
            std::optional<bool> down = now ? keyboard_->wasDownAsFocused(*now, owned.scanCode) : std::nullopt;
            if (!down) {
                down = keyboard_->isDown(owned.scanCode);
            }
            return !down.value_or(false);
        });
    }

    void followWindowsMade() {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->handle()) {
                keyboard_->followFocusInto(*window);
            }
        }
    }

    // Each window of the application, made, tells the server to note the keys down as it gets the keyboard.
    void followFocusInto(QObject& watched, const QPlatformSurfaceEvent& event) {
        auto* window = qobject_cast<QWindow*>(&watched);
        if (window && window->isTopLevel() &&
            event.surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
            keyboard_->followFocusInto(*window);
        }
    }

    // Sends an owned press on where it was going, as a copy whose way up through the parents no new press
    // can be taken for: a Return that nothing inside takes reaches the window.
    void deliver(QWidget& receiver, const QKeyEvent& press) {
        QKeyEvent copy(press.type(), press.key(), press.modifiers(), press.nativeScanCode(),
                       press.nativeVirtualKey(), press.nativeModifiers(), press.text(), false, press.count());
        copy.setTimestamp(press.timestamp());
        const QEvent* outer = std::exchange(delivering_, &copy);
        QCoreApplication::sendEvent(&receiver, &copy);
        delivering_ = outer;
    }

    std::shared_ptr<KeyboardServer> keyboard_;
    std::vector<Owned> owned_;
    const QEvent* delivering_ = nullptr;
};

Filter& filter() {
    static QPointer<Filter> filter;
    if (!filter) {
        filter = new Filter(qApp, X11KeyboardServer::forApplication());
        qApp->installEventFilter(filter);
    }
    return *filter;
}

} // namespace

void install(QWidget& window) {
    filter();
    window.setProperty(marker, true);
}

bool covers(const QWidget& widget) {
    // A dialog or a menu is a window of its own, its opener's window its parent.
    for (const QWidget* window = widget.window(); window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        if (window->property(marker).toBool()) {
            return true;
        }
    }
    return false;
}

void useKeyboard(std::shared_ptr<KeyboardServer> keyboard) {
    filter().useKeyboard(std::move(keyboard));
}

} // namespace halvrick::WindowKeys
