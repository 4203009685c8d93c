#pragma once

#include "ui/KeyboardServer.h"

#include <QAbstractNativeEventFilter>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

struct _XDisplay;

namespace halvrick {

// The keyboard as the X server has it, over the application's own connection. Made, it asks the server to
// send a held key as presses alone and one release as it is let go (XKB's detectable auto-repeat), for
// this connection only; where the server refuses, a held key still comes as release and press pairs and
// the key state tells them apart. A window it follows sends, right after each focus it gets, the keys down
// at that moment (KeymapNotify), in order with the key events. Without an X connection (Wayland, where Qt
// makes the repeats and marks them itself, or offscreen) it knows nothing. Main thread only.
class X11KeyboardServer final : public KeyboardServer, private QAbstractNativeEventFilter {
public:
    // Over Qt's connection to the X server, if the application has one.
    static std::shared_ptr<KeyboardServer> forApplication();

    // A null display knows nothing. The display stays its owner's. Gone, it stops following the events
    // (the filter's own end).
    explicit X11KeyboardServer(_XDisplay* display);

    bool releasesOnlyWhenLetGo() const override { return releasesOnlyWhenLetGo_; }
    std::optional<bool> isDown(quint32 nativeScanCode) const override;
    void followFocusInto(const QWindow& window) override;
    std::optional<bool> wasDownAsFocused(const QWindow& window, quint32 nativeScanCode) const override;

private:
    // The keys down, a bit each, by key code.
    using Keymap = std::array<std::uint8_t, 32>;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    _XDisplay* display_;
    bool releasesOnlyWhenLetGo_ = false;
    // The window the last event gave the keyboard to, while the keys sent after it are still to come.
    std::uint32_t focusedJustNow_ = 0;
    // The keys down as each followed window last got the keyboard; a window's entry goes with it.
    std::unordered_map<std::uint32_t, std::optional<Keymap>> downAsFocused_;
};

} // namespace halvrick
