#pragma once

#include "menubar/TimedIcon.h"

#include <QIcon>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace halvrick {

class X11FrameQueue;

// Draws tray icons straight into an XEmbed tray window through XRender. A window with alpha takes the
// icon's pixels as they are. A window without alpha shows its background (the tray's, for a parent-relative
// one) under the icon's translucent pixels: that background is taken from the window once, and each icon
// goes to the X server once, laid over it, so a frame is one copy into the window. Clearing the window to a
// parent-relative background before each frame cost the server more than the whole program while the pea
// animated. Frames handed over ahead are shown by the server on its own clock. Main thread only.
class X11TrayPainter {
public:
    using Clock = TimedIcon::Clock;

    // Icons kept on the server at once; past this, the least recently used one that no waiting frame
    // names is dropped and sent again when it comes back. Frames handed over are shown whatever happens
    // here, so the frames waiting may hold a few more.
    static constexpr std::size_t keptIcons = 64;

    // Nothing when the server lacks XRender or its 32-bit ARGB format, or orders image bytes otherwise
    // than this machine. Frames ahead go over a connection of their own to `display` (empty: $DISPLAY),
    // the server `connection` is connected to.
    static std::unique_ptr<X11TrayPainter> make(xcb_connection_t* connection, std::string display = {});
    ~X11TrayPainter();
    X11TrayPainter(const X11TrayPainter&) = delete;
    X11TrayPainter& operator=(const X11TrayPainter&) = delete;

    // Shows `icon` in `window`, whose size is `size` at `devicePixelRatio`, painted as QIcon::paint paints
    // it into that rectangle. False when it cannot: the window is gone, its visual unknown, the icon too
    // large for one request. Frames still waiting to be shown are dropped.
    bool show(std::uint32_t window, QSize size, double devicePixelRatio, const QIcon& icon);
    // Shows each of `frames` at its time, after the frames already waiting, without the program waking
    // for them. False when it cannot, as show(), when the server cannot hold frames back, or when the
    // window's background is still to be taken (it was resized, or retakeBackground() was called): show()
    // takes it.
    bool showAhead(std::uint32_t window, QSize size, double devicePixelRatio,
                   const std::vector<TimedIcon>& frames);
    // The background under the window may have changed (the window was exposed or moved): the next show()
    // takes it afresh. Frames still waiting are dropped, as their pictures hold the old one.
    void retakeBackground();

    // Icons on the server for the current window.
    std::size_t iconsOnServer() const { return icons_.size(); }

private:
    struct Formats;
    struct Icon {
        std::uint32_t picture = 0;
        // When it was last drawn or is to be, for choosing which to drop.
        Clock::time_point lastUse;
        // The time of the last frame waiting on the other connection that names it.
        Clock::time_point aheadUntil;
    };

    X11TrayPainter(xcb_connection_t* connection, std::unique_ptr<Formats> formats, std::string display);
    // False when the window cannot be drawn into.
    bool useWindow(std::uint32_t window, QSize size, double devicePixelRatio);
    // The picture of `icon` on the server, to be drawn at `at`.
    std::uint32_t pictureOf(const QIcon& icon, QSize size, double devicePixelRatio, Clock::time_point at);
    std::uint32_t upload(const QIcon& icon, QSize size, double devicePixelRatio);
    // Makes room for one more icon, sparing those that frames still waiting name.
    void dropLeastRecentIcon();
    bool waitsFor(const Icon& icon, Clock::time_point now) const;
    // Clears a window without alpha to its background and keeps a copy of that.
    void takeBackground();
    bool needsBackground() const { return !windowHasAlpha_ && background_ == 0; }
    // The requests that show `picture` in the window, on either connection.
    void draw(xcb_connection_t* connection, std::uint32_t picture);
    void dropFramesAhead();
    void forgetIcons();
    void forgetWindow();

    xcb_connection_t* connection_;
    std::unique_ptr<Formats> formats_;
    std::string display_;
    std::unique_ptr<X11FrameQueue> ahead_;
    // The time of the last frame handed to ahead_.
    Clock::time_point aheadUntil_;
    // The server clock's counter, kept for the next queue.
    std::uint32_t serverTime_ = 0;
    // False once the server could not hold frames back.
    bool aheadWorks_ = true;
    std::uint32_t window_ = 0;
    QSize pixels_;
    std::uint32_t windowPicture_ = 0;
    std::uint32_t windowFormat_ = 0;
    std::uint8_t windowDepth_ = 0;
    bool windowHasAlpha_ = false;
    // For a window without alpha: a picture of its background, under every icon.
    std::uint32_t background_ = 0;
    // The uploaded icons by their cache keys: as they are for a window with alpha, laid over the
    // background for one without.
    std::map<qint64, Icon> icons_;
};

} // namespace halvrick
