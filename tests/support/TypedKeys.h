#pragma once

// Keys typed as a person types them: each event goes where the application sends a key at that moment (an
// open menu, else the widget with the keyboard focus, else the active window), as Qt hands it on by one road
// or another, and what it brings about runs before the next, as it would between a key's repeats. The
// display server's side of the keyboard (typedKeyboard(), for WindowKeys::useKeyboard) holds the key down
// from its press until it is let go.

#include "FakeKeyboardServer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <memory>

namespace halvrick::testing_support {

// Where a key goes now; none when no window of the application has the keyboard.
inline QWidget* keyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        return popup->focusWidget() ? popup->focusWidget() : popup;
    }
    if (QWidget* focus = QApplication::focusWidget()) {
        return focus;
    }
    return QApplication::activeWindow();
}

// The display server's keyboard the keys are typed on.
inline const std::shared_ptr<FakeKeyboardServer>& typedKeyboard() {
    static const auto keyboard = std::make_shared<FakeKeyboardServer>();
    return keyboard;
}

// The X server's clock, in milliseconds.
inline quint64& keyClock() {
    static quint64 now = 1000;
    return now;
}

// How the events of a held key reach the program, and what the display server can tell of it.
enum class Repeats {
    // Each repeat a release and a press at one moment, marked as repeats; the server tells nothing more
    // (Wayland, where Qt makes the repeats itself).
    marked,
    // Unmarked release and press pairs at one moment: X in a moment too busy for Qt to find the press
    // behind the release. The server knows which keys are down.
    unmarked,
    // Unmarked pairs with no moment, as a screen reader's bridge posts them. The server knows which keys
    // are down.
    posted,
    // Presses alone, with no moment and no mark, and one release as the key is let go: X sending a held
    // key as presses (detectable auto-repeat), through the bridge.
    pressesOnly,
};

// The key code the X server gives the key (0 for one it has none for).
inline quint32 scanCodeOf(Qt::Key key) {
    switch (key) {
    case Qt::Key_Return:
        return 36;
    case Qt::Key_Enter:
        return 104;
    case Qt::Key_Space:
        return 65;
    case Qt::Key_Tab:
        return 23;
    case Qt::Key_Escape:
        return 9;
    default:
        return 0;
    }
}

// A key held down from its press until let go, its events coming as `repeats` says.
class HeldKey {
public:
    HeldKey(Qt::Key key, Repeats repeats = Repeats::marked) : key_(key), repeats_(repeats) {}

    void press() const {
        FakeKeyboardServer& server = *typedKeyboard();
        server.pressesOnly = repeats_ == Repeats::pressesOnly;
        server.knowsKeys = repeats_ != Repeats::marked;
        server.down.insert(scanCodeOf(key_));
        send(QEvent::KeyPress, false, keyClock() += 40);
    }

    // The desktop's auto-repeat, `times` over, 40 ms apart.
    void repeat(int times = 1) const {
        const bool marked = repeats_ == Repeats::marked;
        for (int i = 0; i < times; ++i) {
            const quint64 at = keyClock() += 40;
            if (repeats_ != Repeats::pressesOnly) {
                send(QEvent::KeyRelease, marked, at);
            }
            send(QEvent::KeyPress, marked, at);
        }
    }

    void letGo() const {
        typedKeyboard()->down.erase(scanCodeOf(key_));
        send(QEvent::KeyRelease, false, keyClock() += 40);
    }

    // Let go while another window or program had the keyboard: its release never comes here.
    void letGoElsewhere() const { typedKeyboard()->down.erase(scanCodeOf(key_)); }

private:
    void send(QEvent::Type type, bool markedRepeat, quint64 at) const {
        QWidget* target = keyTarget();
        if (!target) {
            return;
        }
        // The keypad's Enter comes with the keypad's modifier.
        const Qt::KeyboardModifiers modifiers = key_ == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        const QString text = key_ == Qt::Key_Space ? QStringLiteral(" ") : QString();
        QKeyEvent event(type, key_, modifiers, scanCodeOf(key_), 0, 0, text, markedRepeat);
        const bool stamped = repeats_ == Repeats::marked || repeats_ == Repeats::unmarked;
        event.setTimestamp(stamped ? at : 0);
        QApplication::sendEvent(target, &event);
        QCoreApplication::processEvents();
    }

    Qt::Key key_;
    Repeats repeats_;
};

// `key` pressed and let go; held down first for `repeats` of the desktop's auto-repeat.
inline void typeKey(Qt::Key key, int repeats = 0, Repeats taken = Repeats::marked) {
    HeldKey held(key, taken);
    held.press();
    held.repeat(repeats);
    held.letGo();
}

} // namespace halvrick::testing_support
