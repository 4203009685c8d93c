#include "menubar/TrayPresence.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QPixmap>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace halvrick {
namespace {

// A helper program, ended with the test program.
class Helper {
public:
    // Its descriptor 3 is `fd3` when given; its output goes nowhere.
    bool start(std::vector<std::string> arguments, int fd3 = -1) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (fd3 >= 0) {
            posix_spawn_file_actions_adddup2(&actions, fd3, 3);
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        const int failed = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return failed == 0;
    }
    ~Helper() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

Helper xServer;
Helper trayHost;

QIcon filled(const QColor& colour) {
    QPixmap pixmap(22, 22);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

bool until(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.hasExpired(20000)) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class ExposeCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        count += event->type() == QEvent::Expose ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

class TrayPresenceOnX11Test : public testing::Test {
protected:
    void SetUp() override {
        connection_ = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection_), 0);
    }
    void TearDown() override { xcb_disconnect(connection_); }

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
};

std::uint32_t rgb(const QColor& colour) {
    return colour.rgb() & 0xffffff;
}

bool trayHostIsThere();

// Starts the tray host once and waits for it to take the tray's selection; false when it cannot.
bool trayHostUp() {
    static const bool up = [] {
        if (!trayHost.start({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                             "24"})) {
            return false;
        }
        for (int i = 0; i < 200 && !trayHostIsThere(); ++i) {
            ::usleep(50000);
        }
        return trayHostIsThere();
    }();
    return up;
}

// Where there was no tray at start, the watch hands over a presence in the tray host that comes later,
// once, and the icon shows in it.
TEST_F(TrayPresenceOnX11Test, ATrayComingLaterIsHandedOverOnce) {
    if (trayHostIsThere()) {
        GTEST_SKIP() << "the tray host is there already";
    }
    ASSERT_EQ(SystemTrayPresence::make(), nullptr) << "no tray yet";
    std::vector<std::unique_ptr<TrayPresence>> came;
    SystemTrayWatch watch;
    watch.onTray = [&came](std::unique_ptr<TrayPresence> tray) { came.push_back(std::move(tray)); };
    if (!trayHostUp()) {
        GTEST_SKIP() << "trayer could not be started";
    }
    ASSERT_TRUE(until([&came] { return !came.empty(); })) << "the watch saw no tray come";
    came.front()->setIcon(filled(QColor(200, 40, 40)));
    QWidget* icon = nullptr;
    ASSERT_TRUE(until([&icon] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QStringLiteral("QSystemTrayIconSys") && widget->isVisible()) {
                icon = widget;
            }
        }
        return icon != nullptr;
    })) << "the icon did not show in the tray";
    QElapsedTimer settle;
    settle.start();
    while (!settle.hasExpired(300)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(came.size(), 1U);
}

// Qt keeps a store of its tray window that holds the last frame it painted itself; frames since were drawn
// straight into the window. Once the tray menu closes over the icon, the icon shows the frame on show, and
// the frames handed over ahead still come at their times.
TEST_F(TrayPresenceOnX11Test, AnExposedIconShowsTheFrameOnShow) {
    using namespace std::chrono_literals;
    if (!trayHostUp()) {
        GTEST_SKIP() << "trayer could not be started";
    }
    auto presence = SystemTrayPresence::make();
    ASSERT_NE(presence, nullptr) << "the tray host is there";
    const QColor painted(200, 40, 40);
    const QColor byQt(40, 200, 40);
    const QColor direct(40, 40, 200);
    const QColor ahead(220, 220, 40);
    const QColor later(40, 220, 220);

    QWidget* tray = nullptr;
    presence->setIcon(filled(painted));
    ASSERT_TRUE(until([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QStringLiteral("QSystemTrayIconSys") && widget->isVisible()) {
                tray = widget;
            }
        }
        return tray != nullptr;
    }));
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
        QElapsedTimer settle;
        settle.start();
        while (!settle.hasExpired(300)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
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

// The display number the server writes on its descriptor 3 once it listens.
std::string startXServer() {
    int fds[2];
    if (::pipe(fds) != 0) {
        return {};
    }
    const bool started = xServer.start({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0",
                                        "1024x768x24"},
                                       fds[1]);
    ::close(fds[1]);
    std::string number;
    pollfd in{fds[0], POLLIN, 0};
    char c = 0;
    while (started && ::poll(&in, 1, 30000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    ::close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

bool trayHostIsThere() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const char name[] = "_NET_SYSTEM_TRAY_S0";
    auto* atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    bool owned = false;
    if (atom != nullptr) {
        auto* owner = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                                    nullptr);
        owned = owner != nullptr && owner->owner != XCB_NONE;
        std::free(owner);
    }
    std::free(atom);
    xcb_disconnect(connection);
    return owned;
}

} // namespace
} // namespace halvrick

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const std::string display = halvrick::startXServer();
    if (display.empty()) {
        std::printf("skipped: Xvfb could not be started\n");
        return 77;
    }
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The tray host comes later, started by the tests.
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
