#pragma once

#include "ui/KeyboardServer.h"

#include <memory>

struct _XDisplay;

namespace halvrick {

// The keyboard as the X server has it, over the application's own connection. Made, it asks the server to
// send a held key as presses alone and one release as it is let go (XKB's detectable auto-repeat), for
// this connection only; where the server refuses, a held key still comes as release and press pairs and
// the key state tells them apart. Without an X connection (Wayland, where Qt makes the repeats and marks
// them itself, or offscreen) it knows nothing. Main thread only.
class X11KeyboardServer final : public KeyboardServer {
public:
    // Over Qt's connection to the X server, if the application has one.
    static std::shared_ptr<KeyboardServer> forApplication();

    // A null display knows nothing. The display stays its owner's.
    explicit X11KeyboardServer(_XDisplay* display);

    bool releasesOnlyWhenLetGo() const override { return releasesOnlyWhenLetGo_; }
    std::optional<bool> isDown(quint32 nativeScanCode) const override;

private:
    _XDisplay* display_;
    bool releasesOnlyWhenLetGo_ = false;
};

} // namespace halvrick
