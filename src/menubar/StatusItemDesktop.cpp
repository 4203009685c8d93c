/*
 * Builds the real desktop for the status item controller. It holds a tray watch and the tray it
 * sees now, a Qt frame timer, and callbacks that read the keyboard modifiers, pointer, screen
 * areas, steady clock and tray tint afresh on each call. Flags come from the environment and the
 * Qt platform plugin, and the owned parts are moved into the returned value.
 */
#include "menubar/StatusItemDesktop.h"

#include "menubar/NotchPeekController.h"
#include "menubar/TrayIconComposer.h"
#include "menubar/TrayIconTint.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <cstdlib>

namespace halvrick {

StatusItemDesktop StatusItemDesktop::system() {
    StatusItemDesktop desktop;
    auto trayWatch = std::make_unique<SystemTrayWatch>();
    // trayNow is read before trayWatch is moved into the desktop; the other order would call
    // through an emptied pointer.
    desktop.tray = trayWatch->trayNow();
    desktop.trayWatch = std::move(trayWatch);
    desktop.frameTimer = std::make_unique<QtRepeatingTimer>();
    desktop.modifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
    desktop.cursor = []() -> std::optional<QPoint> { return QCursor::pos(); };
    desktop.screens = [] {
        std::vector<PopoverPlacement::ScreenArea> areas;
        for (const QScreen* screen : QGuiApplication::screens()) {
            areas.push_back({screen->geometry(), screen->availableGeometry()});
        }
        return areas;
    };
    desktop.monotonic = [] { return std::chrono::steady_clock::now(); };
    // The tray's colours are asked once: the tint is read for every new icon loop.
    desktop.tint = [trayForeground = TrayIconTint::advertisedForeground()] {
        // An unset XDG_CURRENT_DESKTOP is passed on as an empty string rather than a null pointer.
        const char* current = std::getenv("XDG_CURRENT_DESKTOP");
        return TrayIconComposer::trayTint(QApplication::palette(), current ? current : "", trayForeground);
    };
    // Only the variable's presence counts: set to any value, even an empty one, it unlocks debug.
    desktop.debugAlwaysUnlocked = std::getenv("HALVRICK_DEBUG") != nullptr;
    desktop.popup = desktop.tray != nullptr;
    desktop.bubbles = placesBubbles(QGuiApplication::platformName());
    desktop.scheduler = std::make_unique<QtScheduler>();
    desktop.notchScreens = std::make_unique<SystemNotchScreenInfo>();
    desktop.displayOptions = SystemDisplayOptions::make();
    return desktop;
}

// For example, "xcb" gives true, while "wayland" and "wayland-egl" both give false.
bool StatusItemDesktop::placesBubbles(const QString& platformName) {
    // The plugin comes in flavours: "wayland-egl", "wayland-brcm"...
    return !platformName.startsWith(QStringLiteral("wayland"));
}

} // namespace halvrick
