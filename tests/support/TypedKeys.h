#pragma once

// Keys typed as a person types them on X11: each event goes where the application sends a key at that
// moment (an open menu, else the widget with the keyboard focus, else the active window), with the moment
// the X server gives it, and what it brings about runs before the next, as it would between a key's repeats.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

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

// The X server's clock, in milliseconds.
inline quint64& keyClock() {
    static quint64 now = 1000;
    return now;
}

inline void sendKey(QEvent::Type type, Qt::Key key, bool markedRepeat, quint64 at) {
    QWidget* target = keyTarget();
    if (!target) {
        return;
    }
    // The keypad's Enter comes with the keypad's modifier.
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
    QKeyEvent event(type, key, modifiers, text, markedRepeat);
    event.setTimestamp(at);
    QApplication::sendEvent(target, &event);
    QCoreApplication::processEvents();
}

// How Qt takes a key's repeats: marked as such, or, when the press had not reached it as it read the
// release (a busy moment), as a new release and press.
enum class Repeats { marked, unmarked };

// `key` pressed and let go; held down first for `repeats` of the desktop's auto-repeat, each a release
// and a press at one moment, 40 ms apart.
inline void typeKey(Qt::Key key, int repeats = 0, Repeats taken = Repeats::marked) {
    quint64& now = keyClock();
    sendKey(QEvent::KeyPress, key, false, now += 40);
    for (int i = 0; i < repeats; ++i) {
        now += 40;
        sendKey(QEvent::KeyRelease, key, taken == Repeats::marked, now);
        sendKey(QEvent::KeyPress, key, taken == Repeats::marked, now);
    }
    sendKey(QEvent::KeyRelease, key, false, now += 40);
}

} // namespace halvrick::testing_support
