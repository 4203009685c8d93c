#pragma once

#include "ui/KeyboardServer.h"

#include <optional>
#include <set>

namespace halvrick::testing_support {

// A display server's keyboard as a test sets it: whether a held key comes as presses alone, and the keys
// held down (by native scan code), or that it cannot tell.
class FakeKeyboardServer final : public KeyboardServer {
public:
    bool releasesOnlyWhenLetGo() const override { return pressesOnly; }
    std::optional<bool> isDown(quint32 nativeScanCode) const override {
        if (!knowsKeys) {
            return std::nullopt;
        }
        return down.count(nativeScanCode) > 0;
    }

    bool pressesOnly = false;
    bool knowsKeys = true;
    std::set<quint32> down;
};

} // namespace halvrick::testing_support
