#pragma once

#include "menubar/NotchScreenInfo.h"
#include "menubar/PopoverPlacement.h"
#include "menubar/Scheduler.h"
#include "menubar/TrayPresence.h"
#include "menubar/TrayWatch.h"
#include "sampling/RepeatingTimer.h"
#include "ui/DisplayOptionsSource.h"

#include <QColor>
#include <QPoint>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace halvrick {

// The desktop as the status item controller sees it: the tray and how it comes and goes, the pointer, the
// screens, the clocks and the environment. The system's is made once at launch, on the main thread; tests
// hand in fakes.
struct StatusItemDesktop {
    // None when there is no tray: the popover content then opens as an ordinary window at launch.
    std::unique_ptr<TrayPresence> tray;
    // Follows the tray as it comes and goes: a tray that comes gets the icon, and the window gives way to
    // the popover; when it goes, the window comes back. None: the program stays as it started.
    std::unique_ptr<TrayWatch> trayWatch;
    std::unique_ptr<RepeatingTimer> frameTimer;
    // Read when a click arrives.
    std::function<Qt::KeyboardModifiers()> modifiers;
    std::function<std::optional<QPoint>()> cursor;
    std::function<std::vector<PopoverPlacement::ScreenArea>()> screens;
    std::function<std::chrono::steady_clock::time_point()> monotonic;
    // The tray's text colour, for digits and a monochrome pea.
    std::function<QColor()> tint;
    // HALVRICK_DEBUG is set: the debug items are always offered.
    bool debugAlwaysUnlocked = false;
    // Popovers are real popups; off for the ordinary window of a trayless desktop and in tests.
    bool popup = true;
    // Bubbles can be placed under the tray icon without taking the keyboard focus. Not on Wayland
    // alone: there the compositor puts a new window where it likes and may hand it the focus, so
    // the pea says nothing in bubbles and its notifications carry the messages.
    bool bubbles = true;
    // Whether a session on this Qt platform plugin ("wayland", "wayland-egl", "xcb"...) places bubbles.
    static bool placesBubbles(const QString& platformName);
    // Ends heads-ups and peeks; single-shot timers when none is given.
    std::unique_ptr<Scheduler> scheduler;
    // The tray's screen, for the notch peek; none given counts as a screen without a notch.
    std::unique_ptr<NotchScreenInfo> notchScreens;
    // Reduce motion and increase contrast; none leaves both as the model has them.
    std::unique_ptr<DisplayOptionsSource> displayOptions;

    // This desktop: QSystemTrayIcon, the pointer, the screens and the environment.
    static StatusItemDesktop system();
};

} // namespace halvrick
