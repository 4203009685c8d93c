#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace halvrick {

// Looks at the private X server: is a tray host there, and which windows does the app show.
class DesktopProbe {
public:
    // Throws when the display cannot be opened.
    explicit DesktopProbe(const std::string& display);
    ~DesktopProbe();
    DesktopProbe(const DesktopProbe&) = delete;
    DesktopProbe& operator=(const DesktopProbe&) = delete;

    // Someone owns the system tray selection of screen 0.
    bool hasTrayHost();

    struct AppWindows {
        bool trayIcon = false;    // a viewable window of the app no larger than an icon
        bool otherWindow = false; // a viewable window of the app larger than that (popover, window)
    };
    // Windows whose WM_CLASS names the app (either part, any case).
    AppWindows appWindows(const std::string& appClass);

    // From now on, follows the app's viewable windows other than its tray icon through the map and unmap
    // events of the screen's top-level windows. A walk of the tree asks the server about every window:
    // polled ten times a second it would be the server's busiest client, and counted in the server's time.
    void followOtherWindows(const std::string& appClass);
    // As the events received so far tell; asks the server nothing unless a window was mapped meanwhile.
    bool otherWindowShown();

private:
    enum class Kind { trayIcon, otherWindow };
    // Of a viewable window whose WM_CLASS names the app; nothing for any other.
    std::optional<Kind> appWindowKind(unsigned long window, const std::string& appClass);
    void visit(unsigned long window, const std::string& appClass, AppWindows& found);
    // Nothing when the window is gone.
    std::vector<unsigned long> childrenOf(unsigned long window);

    Display* display_ = nullptr;
    std::string followedClass_;
    std::set<unsigned long> shown_;
};

} // namespace halvrick
