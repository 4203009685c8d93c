#pragma once

#include "ui/KeyboardServer.h"

#include <map>
#include <optional>
#include <set>

namespace halvrick::testing_support {

// A display server's keyboard as a test sets it: whether a held key comes as presses alone, the keys held
// down (by native scan code), or that it cannot tell, and the keys down as a window got the keyboard.
class FakeKeyboardServer final : public KeyboardServer {
public:
    bool releasesOnlyWhenLetGo() const override { return pressesOnly; }
    std::optional<bool> isDown(quint32 nativeScanCode) const override {
        if (!knowsKeys) {
            return std::nullopt;
        }
        return down.count(nativeScanCode) > 0;
    }
    void followFocusInto(const QWindow&) override {}
    std::optional<bool> wasDownAsFocused(const QWindow& window, quint32 nativeScanCode) const override {
        const auto found = downAsFocused.find(&window);
        if (!knowsKeys || found == downAsFocused.end()) {
            return std::nullopt;
        }
        return found->second.count(nativeScanCode) > 0;
    }

    // The keyboard comes to `window` now, the keys down as they are; the program hears of it later.
    void keyboardCameTo(const QWindow& window) { downAsFocused[&window] = down; }

    bool pressesOnly = false;
    bool knowsKeys = true;
    std::set<quint32> down;
    std::map<const QWindow*, std::set<quint32>> downAsFocused;
};

} // namespace halvrick::testing_support
