#pragma once

#include <QtGlobal>
#include <optional>

namespace halvrick {

// What the display server knows of the keyboard that the key events Qt hands on may have lost: whether a
// key held down comes as presses alone with one release as it is let go, and which keys are down now. A
// screen reader's bridge strips the moment of each event and a busy moment loses Qt's repeat mark, so
// these are what tell a held key from a new press. Main thread only.
class KeyboardServer {
public:
    virtual ~KeyboardServer() = default;
    // Whether a key held down comes as repeated presses and a single release when it is let go.
    virtual bool releasesOnlyWhenLetGo() const = 0;
    // Whether the key of this native scan code is down now; nothing when the server cannot tell.
    virtual std::optional<bool> isDown(quint32 nativeScanCode) const = 0;
};

} // namespace halvrick
