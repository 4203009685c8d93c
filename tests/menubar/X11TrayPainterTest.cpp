/*
 * Tests the X11 tray painter on a virtual X server by making bare windows that stand in for tray
 * slots, handing icons to the painter and reading pixels back from the server. The fixture opens
 * its own xcb connection to the display XvfbTest started and makes the painter over that
 * connection and display name. Each test calls show or showAhead, then reads one pixel with
 * pixel() or waits on one with becomes(). It compares colours channel by channel with a small
 * tolerance, because blending rounds. iconsOnServer() is checked to count the distinct icons sent,
 * whatever sizes or windows they went to.
 */
#include "menubar/X11TrayPainter.h"

#include "Xvfb.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <xcb/xcb.h>

namespace halvrick {
namespace {

// 22 pixels square: `left` on the left half, `right` on the right half.
QIcon halves(const QColor& left, const QColor& right) {
    // The transparent fill is what leaves a half clear when its colour is Qt::transparent, since a
    // fill of a clear colour adds nothing over what is there.
    QImage image(22, 22, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(0, 0, 11, 22, left);
    painter.fillRect(11, 0, 11, 22, right);
    // Painting ends before the image is turned into a pixmap.
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

class X11TrayPainterTest : public XvfbTest {
protected:
    void SetUp() override {
        XvfbTest::SetUp();
        // A skipped or failed XvfbTest::SetUp leaves connection_ null, and TearDown checks for
        // that before disconnecting.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        connection_ = xcb_connect(display_.c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection_), 0);
        // The first screen, whose root and visuals the helper windows use.
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        painter_ = X11TrayPainter::make(connection_, display_);
        ASSERT_NE(painter_, nullptr) << "the server has XRender";
    }

    void TearDown() override {
        // The painter, made over connection_, is dropped before that connection closes.
        painter_.reset();
        if (connection_ != nullptr) {
            xcb_disconnect(connection_);
        }
    }

    // A mapped 22-pixel window: of the screen's own visual with a background colour, as a tray slot
    // without alpha, or of `visual` at depth 32, as a slot of a tray that offers alpha.
    xcb_window_t window(std::uint32_t background, std::optional<xcb_visualid_t> visual = std::nullopt) {
        const xcb_window_t id = xcb_generate_id(connection_);
        // A window whose depth and visual differ from the root's needs its own colormap and a
        // border pixel, or the server refuses it with a match error.
        if (visual) {
            const xcb_colormap_t colormap = xcb_generate_id(connection_);
            xcb_create_colormap(connection_, XCB_COLORMAP_ALLOC_NONE, colormap, screen_->root, *visual);
            // The values follow the order of the mask bits: background pixel, border pixel,
            // colormap.
            const std::uint32_t values[] = {background, 0, colormap};
            xcb_create_window(connection_, 32, id, screen_->root, 0, 0, 22, 22, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, *visual,
                              XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP, values);
        } else {
            const std::uint32_t values[] = {background};
            xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id, screen_->root, 0, 0, 22, 22, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_BACK_PIXEL, values);
        }
        // Flushing sends the creation and mapping to the server before any drawing is asked for.
        xcb_map_window(connection_, id);
        xcb_flush(connection_);
        return id;
    }

    std::optional<xcb_visualid_t> argbVisual() const {
        // The first TrueColor visual at depth 32 wins; with none, the test that needs alpha skips
        // itself.
        for (auto depth = xcb_screen_allowed_depths_iterator(screen_); depth.rem; xcb_depth_next(&depth)) {
            if (depth.data->depth == 32) {
                for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem;
                     xcb_visualtype_next(&visual)) {
                    if (visual.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
                        return visual.data->visual_id;
                    }
                }
            }
        }
        return std::nullopt;
    }

    // The pixel as the server holds it, 0xAARRGGBB (the top byte means nothing without alpha).
    std::uint32_t pixel(xcb_window_t window, int x, int y) {
        // A 1×1 Z-pixmap read with every plane in the mask (~0U) returns the whole pixel value.
        const auto cookie =
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), 1, 1, ~0U);
        xcb_get_image_reply_t* reply = xcb_get_image_reply(connection_, cookie, nullptr);
        // A missing reply counts as a failure, yet the read goes on with 0 so the test can report
        // more.
        EXPECT_NE(reply, nullptr);
        if (reply == nullptr) {
            return 0;
        }
        std::uint32_t value = 0;
        // The first four bytes of the reply are read as one 32-bit value in the host's byte order.
        std::memcpy(&value, xcb_get_image_data(reply), sizeof value);
        std::free(reply);
        return value;
    }

    // Until the pixel is `expected` (frames ahead are drawn by the server over another connection).
    bool becomes(xcb_window_t window, std::uint32_t expected) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Only the red, green and blue bytes at (5, 10) are compared, so only the left half of a
        // frame decides.
        while ((pixel(window, 5, 10) & 0xffffff) != expected) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            // Polls every 2 ms until the pixel matches, giving up after the 10-second deadline.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    static void expectColour(std::uint32_t actual, std::uint32_t expected, bool withAlpha, const char* what) {
        for (const int shift : {0, 8, 16, 24}) {
            // Without alpha the top byte is not compared at all.
            if (shift == 24 && !withAlpha) {
                continue;
            }
            const int a = static_cast<int>((actual >> shift) & 0xff);
            const int e = static_cast<int>((expected >> shift) & 0xff);
            // A tolerance of 2 per channel lets rounding through: 0x7f against an exact 0x80
            // passes.
            EXPECT_NEAR(a, e, 2) << what << ": channel at bit " << shift << " of " << std::hex << actual;
        }
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    std::unique_ptr<X11TrayPainter> painter_;
};

const QColor red(255, 0, 0);
// An alpha of 128 out of 255, so the blends below come out at about half.
const QColor halfGreen(0, 255, 0, 128);
const QColor yellow(255, 255, 0);
// A raw 24-bit pixel value for the root visual's backgrounds, not a QColor.
constexpr std::uint32_t blue = 0x0000ff;

TEST_F(X11TrayPainterTest, AWindowWithoutAlphaShowsEachFrameOverItsBackgroundAndKeepsFramesOnTheServer) {
    const xcb_window_t slot = window(blue);
    const QIcon first = halves(red, halfGreen);
    const QIcon second = halves(yellow, Qt::transparent);

    ASSERT_TRUE(painter_->show(slot, {22, 22}, 1, first));
    expectColour(pixel(slot, 5, 10), 0xff0000, false, "opaque half");
    // Half a green over the blue background: 128 of green, 127 of blue left.
    expectColour(pixel(slot, 16, 10), 0x00807f, false, "translucent half");

    // The next frame is not drawn over the last one: its clear half shows the background again.
    ASSERT_TRUE(painter_->show(slot, {22, 22}, 1, second));
    expectColour(pixel(slot, 5, 10), 0xffff00, false, "second frame");
    expectColour(pixel(slot, 16, 10), blue, false, "background under a clear half");

    ASSERT_TRUE(painter_->show(slot, {22, 22}, 1, first));
    expectColour(pixel(slot, 5, 10), 0xff0000, false, "first frame again");
    // Only first and second were ever sent; showing first again reuses what is already on the
    // server.
    EXPECT_EQ(painter_->iconsOnServer(), 2U) << "a frame already on the server is not sent again";
}

TEST_F(X11TrayPainterTest, AWindowWithAlphaTakesTheFramesPixels) {
    const std::optional<xcb_visualid_t> visual = argbVisual();
    if (!visual) {
        GTEST_SKIP() << "the server offers no 32-bit visual";
    }
    // A background of 0 in a 32-bit window is clear black, so whatever shows comes from the frame.
    const xcb_window_t slot = window(0, visual);
    ASSERT_TRUE(painter_->show(slot, {22, 22}, 1, halves(red, halfGreen)));
    expectColour(pixel(slot, 5, 10), 0xffff0000, true, "opaque half");
    // Premultiplied, half a green is 255 × 128 / 255 = 128 in the green byte with an alpha of 128,
    // giving 0x80008000.
    expectColour(pixel(slot, 16, 10), 0x80008000, true, "translucent half, premultiplied");
    // Replaced, not laid over: a clear half of the next frame leaves nothing of this one.
    ASSERT_TRUE(painter_->show(slot, {22, 22}, 1, halves(yellow, Qt::transparent)));
    // Every channel is zero, alpha included.
    expectColour(pixel(slot, 16, 10), 0, true, "clear half of the next frame");
}

TEST_F(X11TrayPainterTest, AResizedOrOtherWindowGetsTheFramesAgainAndAGoneOneNone) {
    const xcb_window_t slot = window(blue);
    const QIcon icon = halves(red, halfGreen);
    ASSERT_TRUE(painter_->show(slot, {22, 22}, 1, icon));

    // The tray gave the slot more room: the frame is drawn again at that size.
    const std::uint32_t size[] = {24, 24};
    // The window is resized on the server before show is told the new size, as a tray would do it.
    xcb_configure_window(connection_, slot, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    ASSERT_TRUE(painter_->show(slot, {24, 24}, 1, icon));
    // Drawing the same icon at a new size still counts as one icon on the server.
    EXPECT_EQ(painter_->iconsOnServer(), 1U);
    // At 24 pixels wide the left half spans x 0 to 11, so (3, 12) falls in red.
    expectColour(pixel(slot, 3, 12), 0xff0000, false, "resized");

    const xcb_window_t other = window(blue);
    ASSERT_TRUE(painter_->show(other, {22, 22}, 1, icon));
    expectColour(pixel(other, 5, 10), 0xff0000, false, "other window");

    xcb_destroy_window(connection_, other);
    const xcb_window_t gone = other;
    ASSERT_TRUE(painter_->show(slot, {24, 24}, 1, icon));
    // A destroyed window, window 0 and an empty size all make show return false.
    EXPECT_FALSE(painter_->show(gone, {22, 22}, 1, icon));
    EXPECT_FALSE(painter_->show(0, {22, 22}, 1, icon));
    EXPECT_FALSE(painter_->show(slot, {0, 0}, 1, icon));
    // Refused requests must not break the shared connection.
    EXPECT_EQ(xcb_connection_has_error(connection_), 0);
}

TEST_F(X11TrayPainterTest, FramesAheadComeOnShowAtTheirTimesAfterThoseWaitingUntilAFrameShownNowDropsThem) {
    using namespace std::chrono_literals;
    const xcb_window_t slot = window(blue);
    const QSize size(22, 22);
    const QIcon redIcon = halves(red, red);
    const QIcon yellowIcon = halves(yellow, yellow);
    ASSERT_TRUE(painter_->show(slot, size, 1, redIcon));

    // The time the frame was queued, against which its delay is measured.
    const auto queued = std::chrono::steady_clock::now();
    ASSERT_TRUE(painter_->showAhead(slot, size, 1, {{queued + 400ms, yellowIcon}}));
    EXPECT_TRUE(becomes(slot, 0xffff00));
    EXPECT_GE(std::chrono::steady_clock::now() - queued, 400ms) << "not before its time";

    // A frame an hour away holds back the frames handed after it...
    const auto now = std::chrono::steady_clock::now();
    ASSERT_TRUE(painter_->showAhead(slot, size, 1, {{now + 1h, redIcon}}));
    // ...until a frame shown now drops it: the next frame, already due, comes at once.
    ASSERT_TRUE(painter_->show(slot, size, 1, halves(Qt::white, Qt::white)));
    // The frame was due a second ago, so once the hour-away frame is dropped it shows at once.
    ASSERT_TRUE(painter_->showAhead(slot, size, 1, {{now - 1s, redIcon}}));
    EXPECT_TRUE(becomes(slot, 0xff0000));
    // Red, yellow and white are the three icons sent.
    EXPECT_EQ(painter_->iconsOnServer(), 3U);

    // Window 0 is refused for frames ahead as it is for show.
    EXPECT_FALSE(painter_->showAhead(0, size, 1, {{now, redIcon}}));
    EXPECT_EQ(xcb_connection_has_error(connection_), 0);
}

QIcon filled(const QColor& colour) {
    return halves(colour, colour);
}

// A top-up of frames ahead never costs the frames already waiting, however full the cache of icons on the
// server: the tray would otherwise stand still until the top-up's first frame.
TEST_F(X11TrayPainterTest, FramesWaitingComeOnShowWhateverTheCacheDoes) {
    using namespace std::chrono_literals;
    struct Case {
        const char* what;
        std::size_t shownBefore;
        bool newIcons;
    };
    // The first case leaves room for four more icons and loops over ten already sent; the second
    // fills the cache and loops over ten new icons. The first reads shown[0] to shown[9], so it
    // needs at least ten shown icons.
    for (const Case& c : {Case{"a top-up of icons on the server", X11TrayPainter::keptIcons - 4, false},
                          Case{"a top-up of new icons into a full cache", X11TrayPainter::keptIcons, true}}) {
        SCOPED_TRACE(c.what);
        // A fresh painter for each case, so the cache starts empty.
        painter_ = X11TrayPainter::make(connection_, display_);
        const xcb_window_t slot = window(blue);
        const QSize size(22, 22);
        std::vector<QIcon> shown;
        for (std::size_t i = 0; i < c.shownBefore; ++i) {
            shown.push_back(filled(QColor(0, static_cast<int>(i) * 3, 128)));
            ASSERT_TRUE(painter_->show(slot, size, 1, shown.back()));
        }
        std::vector<QIcon> loop;
        std::vector<QColor> loopColours;
        for (int i = 0; i < 10; ++i) {
            loopColours.push_back(c.newIcons ? QColor(128, i * 20, 0) : QColor(0, i * 3, 128));
            loop.push_back(c.newIcons ? filled(loopColours.back()) : shown[static_cast<std::size_t>(i)]);
        }

        const auto now = std::chrono::steady_clock::now();
        // The frame waiting is due at 300 ms, well before the top-up's first frame at 4 s.
        ASSERT_TRUE(painter_->showAhead(slot, size, 1, {{now + 300ms, filled(red)}}));
        // Six seconds of a loop at eight frames a second, from well after the frame waiting.
        std::vector<TimedIcon> topUp;
        for (std::size_t i = 0; i < 48; ++i) {
            // Frame i comes at 4 s + i × 125 ms; the last, i = 47, comes at 9.875 s.
            topUp.push_back({now + 4s + i * 125ms, loop[i % loop.size()]});
        }
        ASSERT_TRUE(painter_->showAhead(slot, size, 1, topUp));

        EXPECT_TRUE(becomes(slot, 0xff0000)) << "the frame waiting came";
        EXPECT_LT(std::chrono::steady_clock::now(), now + 4s) << "before the top-up's frames";
        // Frame 7 of the loop is due at 4.875 s, inside the 10 s that becomes waits.
        EXPECT_TRUE(becomes(slot, loopColours[7].rgb() & 0xffffff)) << "the top-up came after it";
        EXPECT_LE(painter_->iconsOnServer(), X11TrayPainter::keptIcons);
        // Destroying the slot keeps this case's window out of the next case.
        xcb_destroy_window(connection_, slot);
    }
}

// A tray icon window takes its background from the tray (a parent-relative background); the icon's
// translucent pixels show it, and a background that changed shows once it is taken again.
TEST_F(X11TrayPainterTest, ATranslucentIconShowsTheTraysBackgroundAsItIsWhenTaken) {
    constexpr std::uint32_t green = 0x00ff00;
    const xcb_window_t tray = window(green);
    const xcb_window_t slot = xcb_generate_id(connection_);
    const std::uint32_t parentRelative[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE};
    // The slot is a child of the tray window and has a parent-relative background, so the server
    // shows the tray's background behind it.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, slot, tray, 0, 0, 22, 22, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_BACK_PIXMAP, parentRelative);
    xcb_map_window(connection_, slot);
    xcb_flush(connection_);

    const QIcon icon = halves(red, Qt::transparent);
    const QIcon translucent = halves(red, halfGreen);
    ASSERT_TRUE(painter_->show(slot, {22, 22}, 1, icon));
    expectColour(pixel(slot, 5, 10), 0xff0000, false, "opaque half");
    expectColour(pixel(slot, 16, 10), green, false, "the tray under a clear half");
    ASSERT_TRUE(painter_->show(slot, {22, 22}, 1, translucent));
    // Half a green over full green gives 128 + 127 = 255 in the green byte.
    expectColour(pixel(slot, 16, 10), 0x00ff00, false, "half a green over the tray's green");

    const std::uint32_t grey[] = {0x808080};
    xcb_change_window_attributes(connection_, tray, XCB_CW_BACK_PIXEL, grey);
    // A clear of width and height 0 covers the whole tray window, repainting it in grey.
    xcb_clear_area(connection_, 0, tray, 0, 0, 0, 0);
    // Without this, the painter would go on using the green it took before.
    painter_->retakeBackground();
    ASSERT_TRUE(painter_->show(slot, {22, 22}, 1, icon));
    expectColour(pixel(slot, 16, 10), 0x808080, false, "the tray's new background");
    ASSERT_TRUE(painter_->show(slot, {22, 22}, 1, translucent));
    // Each grey channel of 128 keeps about 64 (0x40); green adds 128 to that, giving 0xc0.
    expectColour(pixel(slot, 16, 10), 0x40c040, false, "half a green over grey");
    expectColour(pixel(slot, 5, 10), 0xff0000, false, "opaque half");
}

TEST(X11TrayPainterMakeTest, NoConnectionMakesNoPainter) {
    // With no connection there is no painter at all, not one that fails later.
    EXPECT_EQ(X11TrayPainter::make(nullptr), nullptr);
}

} // namespace
} // namespace halvrick
