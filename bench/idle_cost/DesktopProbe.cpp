/*
 * Connects to one X display and answers questions about it: whether anyone owns the screen-0
 * system tray selection, and which viewable windows carry the app's WM_CLASS, split by size into
 * tray icons and larger windows. appWindows walks the whole window tree, asking the server for the
 * class hint and attributes of every window. followOtherWindows instead checks only the root's
 * direct children once, and otherWindowShown then keeps shown_ current from the root's
 * substructure events. followOtherWindows must run before otherWindowShown, which relies on
 * followedClass_ and on the event selection it made.
 */
#include "DesktopProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdexcept>
#include <strings.h>

namespace halvrick {

namespace {

// Tray icons are 16 to 64 pixels a side, whatever the host's scale.
constexpr int largestIcon = 64;

// Windows come and go during a walk: an error about one that vanished is expected, not fatal.
extern "C" int ignoreError(Display*, XErrorEvent*) {
    // Xlib ignores the returned value; what matters is that this replaces the default handler,
    // which ends the process. A failed request then just shows as a failed call.
    return 0;
}

// A missing hint string never matches. The comparison ignores case, so "Halvrick" matches
// "halvrick".
bool namesApp(const char* text, const std::string& appClass) {
    return text && ::strcasecmp(text, appClass.c_str()) == 0;
}

} // namespace

DesktopProbe::DesktopProbe(const std::string& display) {
    // The handler is process-wide in Xlib and is installed before the connection exists, so no
    // request on this display can end the process.
    XSetErrorHandler(ignoreError);
    display_ = XOpenDisplay(display.c_str());
    if (!display_) {
        throw std::runtime_error("cannot connect to the X server on " + display);
    }
}

DesktopProbe::~DesktopProbe() {
    XCloseDisplay(display_);
}

bool DesktopProbe::hasTrayHost() {
    // Passing False creates the atom if it is missing, so an unowned tray reads as None rather
    // than failing.
    const Atom selection = XInternAtom(display_, "_NET_SYSTEM_TRAY_S0", False);
    return XGetSelectionOwner(display_, selection) != None;
}

DesktopProbe::AppWindows DesktopProbe::appWindows(const std::string& appClass) {
    AppWindows found;
    visit(DefaultRootWindow(display_), appClass, found);
    return found;
}

std::optional<DesktopProbe::Kind> DesktopProbe::appWindowKind(unsigned long window, const std::string& appClass) {
    XClassHint hint{};
    // Zero when the window is gone or has no WM_CLASS; the hint fields are then left untouched and
    // there is nothing to free.
    if (!XGetClassHint(display_, window, &hint)) {
        return std::nullopt;
    }
    const bool ours = namesApp(hint.res_name, appClass) || namesApp(hint.res_class, appClass);
    XFree(hint.res_name);
    XFree(hint.res_class);
    XWindowAttributes attributes{};
    // Short-circuits, so attributes are asked only of the app's windows. Windows that are unmapped
    // or have an unmapped ancestor are not IsViewable.
    if (!ours || !XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable) {
        return std::nullopt;
    }
    // A 24x24 icon gives trayIcon; a 65x20 window gives otherWindow, because its width exceeds 64.
    return attributes.width <= largestIcon && attributes.height <= largestIcon ? Kind::trayIcon
                                                                               : Kind::otherWindow;
}

// Depth-first. Flags are only ever set, never cleared, so one match anywhere is enough. Children
// are walked even when their parent is not the app's, which is how a window embedded in another
// client's window is reached.
void DesktopProbe::visit(unsigned long window, const std::string& appClass, AppWindows& found) {
    if (const std::optional<Kind> kind = appWindowKind(window, appClass)) {
        (*kind == Kind::trayIcon ? found.trayIcon : found.otherWindow) = true;
    }
    for (const unsigned long child : childrenOf(window)) {
        visit(child, appClass, found);
    }
}

std::vector<unsigned long> DesktopProbe::childrenOf(unsigned long window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Fails for a window that vanished mid-walk; the empty result ends that branch.
    if (!XQueryTree(display_, window, &root, &parent, &children, &count)) {
        return {};
    }
    // Copies the ids out before the Xlib array is freed; the array can be null when count is zero.
    std::vector<unsigned long> result(children, children + count);
    if (children) {
        XFree(children);
    }
    return result;
}

void DesktopProbe::followOtherWindows(const std::string& appClass) {
    const Window root = DefaultRootWindow(display_);
    // On the root this delivers map, unmap, destroy and reparent events for the root's direct
    // children only, which is why the walk below looks no deeper.
    XSelectInput(display_, root, SubstructureNotifyMask);
    // Selected before the walk: a window mapped in between is then in both, never in neither.
    XSync(display_, False);
    followedClass_ = appClass;
    shown_.clear();
    // A window found here and again in a later MapNotify is held once by the set.
    for (const unsigned long child : childrenOf(root)) {
        if (appWindowKind(child, appClass) == Kind::otherWindow) {
            shown_.insert(child);
        }
    }
}

bool DesktopProbe::otherWindowShown() {
    const Window root = DefaultRootWindow(display_);
    // XPending flushes and returns the queued count without blocking, so the loop only drains what
    // has already arrived.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        switch (event.type) {
        case MapNotify:
            // The server is asked about a window only when it is mapped.
            if (appWindowKind(event.xmap.window, followedClass_) == Kind::otherWindow) {
                shown_.insert(event.xmap.window);
            }
            break;
        case UnmapNotify:
            shown_.erase(event.xunmap.window);
            break;
        case DestroyNotify:
            shown_.erase(event.xdestroywindow.window);
            break;
        case ReparentNotify:
            // A window moved under another parent no longer sends its events to the root, so it is
            // dropped. A move back to the root leaves the set as it was.
            if (event.xreparent.parent != root) {
                shown_.erase(event.xreparent.window);
            }
            break;
        default:
            break;
        }
    }
    return !shown_.empty();
}

} // namespace halvrick
