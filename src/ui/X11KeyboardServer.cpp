#include "ui/X11KeyboardServer.h"

#include "ui/UiLog.h"

#include <QGuiApplication>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace halvrick {

std::shared_ptr<KeyboardServer> X11KeyboardServer::forApplication() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return std::make_shared<X11KeyboardServer>(x11 ? x11->display() : nullptr);
}

X11KeyboardServer::X11KeyboardServer(Display* display) : display_(display) {
    if (!display_) {
        return;
    }
    Bool supported = False;
    releasesOnlyWhenLetGo_ = XkbSetDetectableAutoRepeat(display_, True, &supported) && supported;
    qCDebug(uiLog) << "the X server" << (releasesOnlyWhenLetGo_ ? "sends" : "does not send")
                   << "a held key as presses alone";
}

std::optional<bool> X11KeyboardServer::isDown(quint32 nativeScanCode) const {
    // X key codes run from 8 to 255; a code of 0 is an event the program made.
    if (!display_ || nativeScanCode < 8 || nativeScanCode > 255) {
        return std::nullopt;
    }
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    return (static_cast<unsigned char>(keys[nativeScanCode / 8]) >> (nativeScanCode % 8) & 1U) != 0;
}

} // namespace halvrick
