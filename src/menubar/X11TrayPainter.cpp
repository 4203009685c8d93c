/*
 * Draws tray icons into an XEmbed window through XRender. make() checks the server and builds a
 * map from each visual to its picture format. show() and showAhead() both bind the window through
 * useWindow(), find or upload the icon through pictureOf(), and composite it with draw(). For a
 * window without alpha, takeBackground() copies the cleared window into background_ and upload()
 * lays each icon over that copy, so icons_ and background_ are dropped together by forgetIcons()
 * whenever the size or background changes. Frames ahead go over an X11FrameQueue connection, which
 * dropFramesAhead() closes before anything it may still name is drawn over or freed.
 */
#include "menubar/X11TrayPainter.h"

#include "menubar/X11FrameQueue.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <xcb/render.h>
#include <xcb/xcb.h>

namespace halvrick {

// The ARGB32 format that uploaded icons use, and for each visual the format, depth and alpha its
// windows take.
struct X11TrayPainter::Formats {
    struct Window {
        xcb_render_pictformat_t format = 0;
        std::uint8_t depth = 0;
        bool hasAlpha = false;
    };
    // Zero means the server has no matching format; make() then returns nothing.
    xcb_render_pictformat_t argb32 = 0;
    std::map<xcb_visualid_t, Window> visuals;
};

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> reply(T* answer) { return Reply<T>(answer, std::free); }

// A frame whose time has just come may not have run yet.
constexpr auto late = std::chrono::milliseconds(250);

// Requests on a window that the tray may have destroyed meanwhile: their errors are dropped here rather
// than left for the toolkit to log.
void quietly(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
    // Discarding a checked request's cookie makes xcb drop its error, if any, instead of queueing
    // it as an event.
    xcb_discard_reply(connection, cookie.sequence);
}

// Matches only the direct layout with alpha in the top byte and red, green and blue below it,
// which is how a premultiplied ARGB32 QImage stores each pixel as a 32-bit word.
bool isARGB32(const xcb_render_pictforminfo_t& info) {
    const xcb_render_directformat_t& d = info.direct;
    return info.type == XCB_RENDER_PICT_TYPE_DIRECT && info.depth == 32 && d.alpha_shift == 24 &&
           d.alpha_mask == 0xff && d.red_shift == 16 && d.red_mask == 0xff && d.green_shift == 8 &&
           d.green_mask == 0xff && d.blue_shift == 0 && d.blue_mask == 0xff;
}

// QImage's premultiplied ARGB32 rows go to the server as they are: 32 bits a pixel, no row padding
// beyond that, in this machine's byte order.
bool takesImageRowsAsTheyAre(const xcb_setup_t* setup) {
    const bool littleEndian = std::endian::native == std::endian::little;
    if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian) {
        return false;
    }
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        // The first depth-32 pixmap format decides; a server with none fails at the return below.
        if (it.data->depth == 32) {
            return it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
        }
    }
    return false;
}

} // namespace

std::unique_ptr<X11TrayPainter> X11TrayPainter::make(xcb_connection_t* connection, std::string display) {
    if (connection == nullptr || xcb_connection_has_error(connection) != 0 ||
        !takesImageRowsAsTheyAre(xcb_get_setup(connection))) {
        return nullptr;
    }
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(connection, &xcb_render_id);
    if (render == nullptr || render->present == 0) {
        return nullptr;
    }
    // The version is asked only so that the server confirms Render; its numbers are not read.
    const auto version = reply(
        xcb_render_query_version_reply(connection, xcb_render_query_version(connection, 0, 11), nullptr));
    const auto answer = reply(
        xcb_render_query_pict_formats_reply(connection, xcb_render_query_pict_formats(connection), nullptr));
    if (!version || !answer) {
        return nullptr;
    }
    auto formats = std::make_unique<Formats>();
    // Keyed by format id, so that each visual below can look up its format's depth and alpha.
    std::map<xcb_render_pictformat_t, bool> alphaOf;
    std::map<xcb_render_pictformat_t, std::uint8_t> depthOf;
    for (auto it = xcb_render_query_pict_formats_formats_iterator(answer.get()); it.rem;
         xcb_render_pictforminfo_next(&it)) {
        alphaOf[it.data->id] = it.data->direct.alpha_mask != 0;
        depthOf[it.data->id] = it.data->depth;
        // When several formats match, the last one listed is used.
        if (isARGB32(*it.data)) {
            formats->argb32 = it.data->id;
        }
    }
    if (formats->argb32 == 0) {
        return nullptr;
    }
    for (auto screen = xcb_render_query_pict_formats_screens_iterator(answer.get()); screen.rem;
         xcb_render_pictscreen_next(&screen)) {
        for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem;
             xcb_render_pictdepth_next(&depth)) {
            for (auto visual = xcb_render_pictdepth_visuals_iterator(depth.data); visual.rem;
                 xcb_render_pictvisual_next(&visual)) {
                // A format missing from the list would come out here as depth 0 without alpha,
                // through operator[].
                formats->visuals[visual.data->visual] = {visual.data->format, depthOf[visual.data->format],
                                                         alphaOf[visual.data->format]};
            }
        }
    }
    return std::unique_ptr<X11TrayPainter>(
        new X11TrayPainter(connection, std::move(formats), std::move(display)));
}

X11TrayPainter::X11TrayPainter(xcb_connection_t* connection, std::unique_ptr<Formats> formats,
                               std::string display)
    : connection_(connection), formats_(std::move(formats)), display_(std::move(display)) {}

X11TrayPainter::~X11TrayPainter() {
    // Nothing is sent on a broken connection.
    if (xcb_connection_has_error(connection_) == 0) {
        forgetWindow();
        xcb_flush(connection_);
    }
}

bool X11TrayPainter::show(std::uint32_t window, QSize size, double devicePixelRatio, const QIcon& icon) {
    dropFramesAhead();
    if (!useWindow(window, size, devicePixelRatio)) {
        return false;
    }
    // For a window without alpha, the background must exist before any icon is uploaded, since
    // upload() lays each icon over background_.
    if (needsBackground()) {
        takeBackground();
    }
    // The time is now, so a shown icon counts as the most recently used one.
    const std::uint32_t picture = pictureOf(icon, size, devicePixelRatio, Clock::now());
    if (picture == 0) {
        return false;
    }
    draw(connection_, picture);
    // Flushed here so the icon shows at once rather than whenever the connection next flushes.
    xcb_flush(connection_);
    return true;
}

bool X11TrayPainter::showAhead(std::uint32_t window, QSize size, double devicePixelRatio,
                               const std::vector<TimedIcon>& frames) {
    // Taking the background clears the window, which only show() draws again at once.
    if (!aheadWorks_ || !useWindow(window, size, devicePixelRatio) || needsBackground()) {
        return false;
    }
    // Open first: the icons its frames name are then spared while this batch makes room for more.
    if (!ahead_) {
        // The first time, serverTime_ is 0 and the queue looks the counter up; later queues reuse
        // what it found.
        ahead_ = X11FrameQueue::open(display_, serverTime_);
        if (!ahead_) {
            aheadWorks_ = false;
            return false;
        }
        serverTime_ = ahead_->serverTime();
    }
    std::vector<std::uint32_t> pictures;
    pictures.reserve(frames.size());
    bool uploaded = false;
    for (const TimedIcon& frame : frames) {
        // Tested before pictureOf() adds the icon, so it records whether any frame needed a new
        // upload.
        uploaded = uploaded || !icons_.contains(frame.icon.cacheKey());
        pictures.push_back(pictureOf(frame.icon, size, devicePixelRatio, frame.at));
        // A failure midway returns with nothing sent on the other connection; icons already
        // uploaded stay in icons_.
        if (pictures.back() == 0) {
            return false;
        }
        // Marking the icon here makes waitsFor() spare it while later frames of this batch make
        // room.
        Icon& icon = icons_.at(frame.icon.cacheKey());
        icon.aheadUntil = std::max(icon.aheadUntil, frame.at);
    }
    if (uploaded) {
        // The other connection names pictures made on this one: they must exist before its frames run.
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Each draw is held back by its own await, so the frames run in order at their times.
        ahead_->waitUntil(frames[i].at);
        draw(ahead_->connection(), pictures[i]);
        aheadUntil_ = std::max(aheadUntil_, frames[i].at);
    }
    // A lost connection ends frames ahead for the painter's whole life.
    if (!ahead_->flush()) {
        ahead_.reset();
        aheadWorks_ = false;
        return false;
    }
    return true;
}

void X11TrayPainter::draw(xcb_connection_t* connection, std::uint32_t picture) {
    const auto width = static_cast<std::uint16_t>(pixels_.width());
    const auto height = static_cast<std::uint16_t>(pixels_.height());
    // Unchecked: a checked request waits in the connection's list until a later reply passes it, and the
    // frames of an animation would pile up there. The window lives as long as Qt's widget for it. The
    // picture covers the whole window, its background included where the window has no alpha.
    xcb_render_composite(connection, XCB_RENDER_PICT_OP_SRC, picture, XCB_NONE, windowPicture_, 0, 0, 0, 0,
                         0, 0, width, height);
}

void X11TrayPainter::retakeBackground() {
    // A window with alpha has no background to retake, so its icons stay. Otherwise forgetIcons()
    // drops background_, needsBackground() turns true, and the next show() takes the background
    // again.
    if (!windowHasAlpha_) {
        forgetIcons();
    }
}

void X11TrayPainter::takeBackground() {
    const auto width = static_cast<std::uint16_t>(pixels_.width());
    const auto height = static_cast<std::uint16_t>(pixels_.height());
    // The server paints a parent-relative background here as the tray shows it behind the window.
    xcb_clear_area(connection_, 0, window_, 0, 0, width, height);
    // The copy has the window's depth and format, so a SRC composite back into the window
    // reproduces it exactly.
    const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
    quietly(connection_, xcb_create_pixmap_checked(connection_, windowDepth_, pixmap, window_, width, height));
    background_ = xcb_generate_id(connection_);
    quietly(connection_,
            xcb_render_create_picture_checked(connection_, background_, pixmap, windowFormat_, 0, nullptr));
    // The picture keeps the pixmap alive on the server.
    quietly(connection_, xcb_free_pixmap_checked(connection_, pixmap));
    // Copies the window's freshly cleared content into background_.
    xcb_render_composite(connection_, XCB_RENDER_PICT_OP_SRC, windowPicture_, XCB_NONE, background_, 0, 0, 0,
                         0, 0, 0, width, height);
}

void X11TrayPainter::dropFramesAhead() {
    // A frame whose time has just come may not have run yet, and would then cover what is drawn now.
    if (ahead_ && aheadUntil_ + late > Clock::now()) {
        ahead_.reset();
        for (auto& [key, icon] : icons_) {
            icon.aheadUntil = {};
        }
    }
}

bool X11TrayPainter::useWindow(std::uint32_t window, QSize size, double devicePixelRatio) {
    // The negated comparison rejects a NaN ratio as well as zero and negatives.
    if (window == 0 || size.isEmpty() || !(devicePixelRatio > 0) ||
        xcb_connection_has_error(connection_) != 0) {
        return false;
    }
    // For example, 22x22 at a ratio of 1.5 gives 33x33 device pixels.
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    if (window == window_ && pixels == pixels_) {
        return true;
    }
    // Same window at a new size: icons and background made at the old size go, but the window's
    // picture stays.
    if (window == window_) {
        forgetIcons();
        pixels_ = pixels;
        return true;
    }
    // A new window: every picture made for the old one is freed first.
    forgetWindow();
    xcb_generic_error_t* error = nullptr;
    const auto attributes = reply(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), &error));
    // The error is not reported; a null reply means the window is gone.
    std::free(error);
    if (!attributes) {
        return false;
    }
    const auto visual = formats_->visuals.find(attributes->visual);
    // A visual that Render's format list did not name cannot be drawn into.
    if (visual == formats_->visuals.end()) {
        return false;
    }
    windowPicture_ = xcb_generate_id(connection_);
    quietly(connection_, xcb_render_create_picture_checked(connection_, windowPicture_, window,
                                                           visual->second.format, 0, nullptr));
    windowFormat_ = visual->second.format;
    windowDepth_ = visual->second.depth;
    windowHasAlpha_ = visual->second.hasAlpha;
    window_ = window;
    pixels_ = pixels;
    return true;
}

std::uint32_t X11TrayPainter::pictureOf(const QIcon& icon, QSize size, double devicePixelRatio,
                                        Clock::time_point at) {
    if (icon.isNull()) {
        return 0;
    }
    auto known = icons_.find(icon.cacheKey());
    if (known == icons_.end()) {
        // If every kept icon is still named by a waiting frame, none is dropped and the map grows
        // past keptIcons.
        if (icons_.size() >= keptIcons) {
            dropLeastRecentIcon();
        }
        const std::uint32_t picture = upload(icon, size, devicePixelRatio);
        if (picture == 0) {
            return 0;
        }
        known = icons_.emplace(icon.cacheKey(), Icon{picture, at, {}}).first;
    }
    // Taking the maximum keeps a later scheduled use from being pulled back by an earlier one.
    known->second.lastUse = std::max(known->second.lastUse, at);
    return known->second.picture;
}

bool X11TrayPainter::waitsFor(const Icon& icon, Clock::time_point now) const {
    // An icon stays spared until 250 ms after the last waiting frame that names it was due.
    return ahead_ && icon.aheadUntil + late > now;
}

void X11TrayPainter::dropLeastRecentIcon() {
    const Clock::time_point now = Clock::now();
    auto oldest = icons_.end();
    for (auto it = icons_.begin(); it != icons_.end(); ++it) {
        if (!waitsFor(it->second, now) && (oldest == icons_.end() || it->second.lastUse < oldest->second.lastUse)) {
            oldest = it;
        }
    }
    if (oldest != icons_.end()) {
        quietly(connection_, xcb_render_free_picture_checked(connection_, oldest->second.picture));
        icons_.erase(oldest);
    }
}

std::uint32_t X11TrayPainter::upload(const QIcon& icon, QSize size, double devicePixelRatio) {
    // The image is sized in device pixels, while the ratio lets QIcon::paint work in the logical
    // rectangle `size`.
    QImage image(pixels_, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        icon.paint(&painter, QRect(QPoint(0, 0), size));
    }
    // A put-image request's header is 24 bytes; the limit counts 4-byte units.
    const auto bytes = static_cast<std::uint64_t>(image.sizeInBytes());
    // Example: 33x33 pixels is 4356 bytes, plus 24 makes 4380, which must fit within the maximum
    // length times 4.
    if (bytes + 24 > static_cast<std::uint64_t>(xcb_get_maximum_request_length(connection_)) * 4) {
        return 0;
    }
    const auto width = static_cast<std::uint16_t>(image.width());
    const auto height = static_cast<std::uint16_t>(image.height());
    const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
    // The pixmap has depth 32 whatever the window's depth; window_ only names the screen it
    // belongs to.
    quietly(connection_, xcb_create_pixmap_checked(connection_, 32, pixmap, window_, width, height));
    const xcb_gcontext_t gc = xcb_generate_id(connection_);
    quietly(connection_, xcb_create_gc_checked(connection_, gc, pixmap, 0, nullptr));
    quietly(connection_,
            xcb_put_image_checked(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width, height, 0, 0, 0,
                                  32, static_cast<std::uint32_t>(bytes), image.constBits()));
    const xcb_render_picture_t picture = xcb_generate_id(connection_);
    quietly(connection_,
            xcb_render_create_picture_checked(connection_, picture, pixmap, formats_->argb32, 0, nullptr));
    // The picture keeps the pixmap alive on the server.
    quietly(connection_, xcb_free_gc_checked(connection_, gc));
    quietly(connection_, xcb_free_pixmap_checked(connection_, pixmap));
    // A window with alpha composites the plain ARGB picture directly.
    if (windowHasAlpha_) {
        return picture;
    }
    // Without alpha, the icon is laid over background_ into a picture of the window's own format:
    // background copied in with SRC, icon over it with OVER, and then the plain picture is freed.
    const xcb_pixmap_t laidPixmap = xcb_generate_id(connection_);
    quietly(connection_,
            xcb_create_pixmap_checked(connection_, windowDepth_, laidPixmap, window_, width, height));
    const xcb_render_picture_t laid = xcb_generate_id(connection_);
    quietly(connection_,
            xcb_render_create_picture_checked(connection_, laid, laidPixmap, windowFormat_, 0, nullptr));
    quietly(connection_, xcb_free_pixmap_checked(connection_, laidPixmap));
    xcb_render_composite(connection_, XCB_RENDER_PICT_OP_SRC, background_, XCB_NONE, laid, 0, 0, 0, 0, 0, 0,
                         width, height);
    xcb_render_composite(connection_, XCB_RENDER_PICT_OP_OVER, picture, XCB_NONE, laid, 0, 0, 0, 0, 0, 0,
                         width, height);
    quietly(connection_, xcb_render_free_picture_checked(connection_, picture));
    return laid;
}

void X11TrayPainter::forgetIcons() {
    // Frames waiting there name these pictures.
    dropFramesAhead();
    // Each freed picture is sent as a checked request whose error is discarded, so a picture
    // already gone is not reported.
    for (const auto& [key, icon] : icons_) {
        quietly(connection_, xcb_render_free_picture_checked(connection_, icon.picture));
    }
    icons_.clear();
    if (background_ != 0) {
        quietly(connection_, xcb_render_free_picture_checked(connection_, background_));
    }
    background_ = 0;
}

void X11TrayPainter::forgetWindow() {
    forgetIcons();
    if (windowPicture_ != 0) {
        quietly(connection_, xcb_render_free_picture_checked(connection_, windowPicture_));
    }
    windowPicture_ = 0;
    window_ = 0;
    // An empty size and a zero window make the next useWindow() treat any window as new.
    pixels_ = QSize();
}

} // namespace halvrick
