#pragma once

#include <QtGlobal>
#include <optional>

class QWindow;

namespace halvrick {

// What the display server knows of the keyboard that the key events Qt hands on may have lost: whether a
// key held down comes as presses alone with one release as it is let go, which keys are down now, and which
// were down as a window got the keyboard. A screen reader's bridge strips the moment of each event and a
// busy moment loses Qt's repeat mark, so these are what tell a held key from a new press. Main thread only.
class KeyboardServer {
public:
    virtual ~KeyboardServer() = default;
    // Whether a key held down comes as repeated presses and a single release when it is let go.
    virtual bool releasesOnlyWhenLetGo() const = 0;
    // Whether the key of this native scan code is down now; nothing when the server cannot tell.
    virtual std::optional<bool> isDown(quint32 nativeScanCode) const = 0;
    // From now on, notes which keys are down each time `window` (a top-level window with its native window
    // made, not yet shown) gets the keyboard.
    virtual void followFocusInto(const QWindow& window) = 0;
    // Whether the key was down as `window` got the keyboard it has: in the order of the key's own events,
    // however late the program hears of them. Nothing when the server did not say, or once the window has
    // lost the keyboard again.
    virtual std::optional<bool> wasDownAsFocused(const QWindow& window, quint32 nativeScanCode) const = 0;
};

} // namespace halvrick
