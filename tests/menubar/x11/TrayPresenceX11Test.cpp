#include "menubar/TrayPresence.h"
#include "menubar/TrayWatch.h"
#include "TrayDesktop.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace halvrick {
namespace {

using namespace traytest;

class ExposeCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        count += event->type() == QEvent::Expose ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

// Each test starts with no tray host and ends its own: none relies on what another did before it.
class TrayPresenceOnX11Test : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(trayHostIsThere()) << "a tray host outlived the test before";
        connection_ = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection_), 0);
    }
    void TearDown() override {
        host_.stop();
        // Qt has followed the tray's going before the next test starts.
        until([] { return !trayHostIsThere(); });
        settle();
        xcb_disconnect(connection_);
    }

    // The pixel at the middle of the icon in the tray, once Qt's window is there.
    std::uint32_t middle() {
        QWidget* tray = iconWindow();
        return tray != nullptr ? pixel(*tray, tray->width() / 2, tray->height() / 2) : 0;
    }

    // The pixel of Qt's tray window as the server holds it, once Qt's requests so far have run.
    std::uint32_t pixel(QWidget& tray, int x, int y) {
        xcb_connection_t* qt = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
        const auto cookie = xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                          static_cast<xcb_window_t>(tray.winId()), static_cast<std::int16_t>(x),
                                          static_cast<std::int16_t>(y), 1, 1, ~0U);
        xcb_get_image_reply_t* reply = xcb_get_image_reply(connection_, cookie, nullptr);
        if (reply == nullptr) {
            return 0;
        }
        std::uint32_t value = 0;
        std::memcpy(&value, xcb_get_image_data(reply), sizeof value);
        std::free(reply);
        return value & 0xffffff;
    }

    // A window laid over the lower half of the icon for a moment, as the tray menu is.
    void coverLowerHalf(QWidget& tray) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        auto* at = xcb_translate_coordinates_reply(
            connection_,
            xcb_translate_coordinates(connection_, static_cast<xcb_window_t>(tray.winId()), root, 0, 0),
            nullptr);
        ASSERT_NE(at, nullptr);
        const xcb_window_t cover = xcb_generate_id(connection_);
        const std::uint32_t values[] = {0xffffff, 1};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, cover, root, at->dst_x,
                          static_cast<std::int16_t>(at->dst_y + tray.height() / 2),
                          static_cast<std::uint16_t>(tray.width()), static_cast<std::uint16_t>(tray.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        std::free(at);
        xcb_map_window(connection_, cover);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        xcb_destroy_window(connection_, cover);
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_ = nullptr;
    Helper host_;
};

std::uint32_t rgb(const QColor& colour) {
    return colour.rgb() & 0xffffff;
}

// Where there was no tray at start, the watch hands over a presence in the tray host that comes later, once;
// says so once when that host goes, the presence then dropped as the status item drops it; and hands over a
// presence in the host that comes again, whose icon shows in it.
TEST_F(TrayPresenceOnX11Test, AnXEmbedTrayThatComesGoesAndComesAgainIsFollowed) {
    SystemTrayWatch watch;
    ASSERT_EQ(watch.trayNow(), nullptr) << "no tray yet";
    std::unique_ptr<TrayPresence> presence;
    int came = 0;
    int went = 0;
    watch.onTray = [&](std::unique_ptr<TrayPresence> tray) {
        presence = std::move(tray);
        ++came;
    };
    watch.onTrayGone = [&] {
        presence.reset();
        ++went;
    };
    const QColor first(200, 40, 40);
    const QColor second(40, 200, 40);

    ASSERT_TRUE(startTrayHost(host_)) << "trayer did not take the tray's selection";
    ASSERT_TRUE(until([&] { return came == 1; })) << "the watch saw no tray come";
    int taken = 0;
    presence->onTaken = [&taken] { ++taken; };
    EXPECT_FALSE(presence->isTaken()) << "no icon yet";
    presence->setIcon(filled(first));
    EXPECT_TRUE(until([&] { return middle() == rgb(first); })) << "the icon did not show in the tray";
    EXPECT_TRUE(until([&] { return presence->isTaken(); })) << "the embedded icon does not count as taken";
    EXPECT_EQ(taken, 1);

    host_.stop();
    ASSERT_TRUE(until([&] { return went == 1; })) << "the watch saw the tray go";
    settle();
    EXPECT_EQ(came, 1) << "a tray that went is not handed over";
    EXPECT_EQ(iconWindow(), nullptr);

    ASSERT_TRUE(startTrayHost(host_)) << "trayer did not take the tray's selection again";
    ASSERT_TRUE(until([&] { return came == 2; })) << "the watch saw no tray come again";
    ASSERT_NE(presence, nullptr);
    presence->setIcon(filled(second));
    EXPECT_TRUE(until([&] { return middle() == rgb(second); })) << "the icon did not show in the new tray";
    EXPECT_TRUE(until([&] { return presence->isTaken(); }));
    settle();
    EXPECT_EQ(came, 2);
    EXPECT_EQ(went, 1);
}

// Qt keeps a store of its tray window that holds the last frame it painted itself; frames since were drawn
// straight into the window. Once the tray menu closes over the icon, the icon shows the frame on show, and
// the frames handed over ahead still come at their times.
TEST_F(TrayPresenceOnX11Test, AnExposedIconShowsTheFrameOnShow) {
    using namespace std::chrono_literals;
    // As the program gets it: handed over by the watch once Qt has followed the tray's coming, which would
    // otherwise make Qt's tray window anew under the test.
    SystemTrayWatch watch;
    std::unique_ptr<TrayPresence> presence;
    watch.onTray = [&presence](std::unique_ptr<TrayPresence> tray) { presence = std::move(tray); };
    ASSERT_TRUE(startTrayHost(host_)) << "trayer did not take the tray's selection";
    ASSERT_TRUE(until([&presence] { return presence != nullptr; })) << "the watch saw no tray come";
    const QColor painted(200, 40, 40);
    const QColor byQt(40, 200, 40);
    const QColor direct(40, 40, 200);
    const QColor ahead(220, 220, 40);
    const QColor later(40, 220, 220);

    presence->setIcon(filled(painted));
    QWidget* tray = nullptr;
    ASSERT_TRUE(until([&] { return (tray = iconWindow()) != nullptr; }));
    ASSERT_TRUE(until([&] { return pixel(*tray, tray->width() / 2, tray->height() / 2) == rgb(painted); }));
    presence->setIcon(filled(byQt));
    ASSERT_TRUE(until([&] { return pixel(*tray, tray->width() / 2, tray->height() / 2) == rgb(byQt); }));
    presence->setIcon(filled(direct));
    ASSERT_EQ(pixel(*tray, tray->width() / 2, tray->height() / 2), rgb(direct));

    ExposeCounter exposes;
    tray->windowHandle()->installEventFilter(&exposes);
    const auto exposed = [&](const QColor& expected) {
        const int before = exposes.count;
        coverLowerHalf(*tray);
        ASSERT_TRUE(until([&] { return exposes.count > before; })) << "the icon was exposed";
        // Whatever Qt does for it has run.
        settle();
        for (const int y : {tray->height() / 2 + 1, tray->height() - 3}) {
            EXPECT_EQ(pixel(*tray, tray->width() / 2, y), rgb(expected)) << "row " << y;
        }
        EXPECT_EQ(pixel(*tray, tray->width() / 2, 3), rgb(expected)) << "the row above";
    };
    exposed(direct);

    const auto now = std::chrono::steady_clock::now();
    ASSERT_TRUE(presence->setIconsAhead({{now + 500ms, filled(ahead)}, {now + 4s, filled(later)}}));
    ASSERT_TRUE(until([&] { return pixel(*tray, tray->width() / 2, tray->height() / 2) == rgb(ahead); }));
    exposed(ahead);
    EXPECT_TRUE(until([&] { return pixel(*tray, tray->width() / 2, tray->height() - 3) == rgb(later); }))
        << "a frame handed over ahead still came";
    tray->windowHandle()->removeEventFilter(&exposes);
}

} // namespace
} // namespace halvrick

int main(int argc, char** argv) { return halvrick::traytest::runOnDesktopOfItsOwn(argc, argv); }
