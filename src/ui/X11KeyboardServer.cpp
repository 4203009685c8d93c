#include "ui/X11KeyboardServer.h"

#include "ui/UiLog.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <utility>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace halvrick {

namespace {

bool isDownIn(const std::uint8_t* keys, quint32 nativeScanCode) {
    return (keys[nativeScanCode / 8] >> (nativeScanCode % 8) & 1U) != 0;
}

// X key codes run from 8 to 255; a code of 0 is an event the program made.
bool isKeyCode(quint32 nativeScanCode) {
    return nativeScanCode >= 8 && nativeScanCode <= 255;
}

} // namespace

std::shared_ptr<KeyboardServer> X11KeyboardServer::forApplication() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return std::make_shared<X11KeyboardServer>(x11 ? x11->display() : nullptr);
}

X11KeyboardServer::X11KeyboardServer(Display* display) : display_(display) {
    if (!display_ || !qGuiApp) {
        display_ = nullptr;
        return;
    }
    Bool supported = False;
    releasesOnlyWhenLetGo_ = XkbSetDetectableAutoRepeat(display_, True, &supported) && supported;
    qCDebug(uiLog) << "the X server" << (releasesOnlyWhenLetGo_ ? "sends" : "does not send")
                   << "a held key as presses alone";
    qGuiApp->installNativeEventFilter(this);
}

std::optional<bool> X11KeyboardServer::isDown(quint32 nativeScanCode) const {
    if (!display_ || !isKeyCode(nativeScanCode)) {
        return std::nullopt;
    }
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    return isDownIn(reinterpret_cast<const std::uint8_t*>(keys), nativeScanCode);
}

void X11KeyboardServer::followFocusInto(const QWindow& window) {
    if (!display_ || !window.handle()) {
        return;
    }
    const auto id = static_cast<std::uint32_t>(window.winId());
    if (downAsFocused_.count(id) > 0) {
        return;
    }
    // Qt's own events stay selected: the mask is this connection's, shared with Qt.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, id, &attributes) == 0) {
        return;
    }
    XSelectInput(display_, id, attributes.your_event_mask | KeymapStateMask);
    downAsFocused_.emplace(id, std::nullopt);
}

std::optional<bool> X11KeyboardServer::wasDownAsFocused(const QWindow& window, quint32 nativeScanCode) const {
    if (!window.handle() || !isKeyCode(nativeScanCode)) {
        return std::nullopt;
    }
    const auto found = downAsFocused_.find(static_cast<std::uint32_t>(window.winId()));
    if (found == downAsFocused_.end() || !found->second) {
        return std::nullopt;
    }
    return isDownIn(found->second->data(), nativeScanCode);
}

bool X11KeyboardServer::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint32_t focused = std::exchange(focusedJustNow_, 0);
    switch (event->response_type & 0x7f) {
    case XCB_FOCUS_IN: {
        // A focus for the window under the pointer is none the window gets.
        const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        if (focus->detail != XCB_NOTIFY_DETAIL_POINTER && downAsFocused_.count(focus->event) > 0) {
            focusedJustNow_ = focus->event;
        }
        break;
    }
    case XCB_FOCUS_OUT: {
        // What was down as a window got the keyboard is for that focus alone: once it goes, a focus the
        // program hears of later is another, which the keys down now stand in for until the server says.
        const auto* focus = reinterpret_cast<const xcb_focus_out_event_t*>(event);
        if (const auto found = downAsFocused_.find(focus->event);
            found != downAsFocused_.end() && focus->detail != XCB_NOTIFY_DETAIL_POINTER) {
            found->second.reset();
        }
        break;
    }
    case XCB_KEYMAP_NOTIFY:
        // Sent right after the focus, and after the pointer entering, which is not the keyboard's.
        if (focused != 0) {
            const auto* keymap = reinterpret_cast<const xcb_keymap_notify_event_t*>(event);
            // Its first byte, codes 0 to 7, is left out: no key has them.
            Keymap keys{};
            std::copy(std::begin(keymap->keys), std::end(keymap->keys), keys.begin() + 1);
            downAsFocused_[focused] = keys;
        }
        break;
    case XCB_DESTROY_NOTIFY:
        downAsFocused_.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
        break;
    default:
        break;
    }
    return false;
}

} // namespace halvrick
