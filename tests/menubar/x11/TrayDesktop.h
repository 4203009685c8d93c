#pragma once

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QIcon>
#include <QPixmap>
#include <QWidget>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

// What the tray tests on a real X server share: helper programs, the X server and the bus of the test
// program, started before its application object, and waits on the tray host and Qt's tray window.
namespace halvrick::traytest {

// A helper program, ended (and waited for) when its handle goes.
class Helper {
public:
    Helper() = default;
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;
    ~Helper() { stop(); }

    // Its descriptor `into` is `fd` when given; its standard output and error go nowhere, as does its input
    // unless `into` is 0.
    bool start(std::vector<std::string> arguments, int fd = -1, int into = 3) {
        stop();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (fd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, fd, into);
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        const int failed = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            pid_ = -1;
        }
        return failed == 0;
    }
    void signal(int number) {
        if (pid_ > 0) {
            ::kill(pid_, number);
        }
    }
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    // Runs to its end: its exit status, or -1.
    int wait() {
        int status = 0;
        const bool ended = pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
};

// Starts `arguments`, which write a line on their descriptor 3 once they are ready, and reads that line; empty
// when none came within half a minute.
inline std::string startReporting(Helper& helper, std::vector<std::string> arguments) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return {};
    }
    const bool started = helper.start(std::move(arguments), fds[1]);
    ::close(fds[1]);
    std::string line;
    pollfd in{fds[0], POLLIN, 0};
    char c = 0;
    while (started && ::poll(&in, 1, 30000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    ::close(fds[0]);
    return line;
}

// A virtual X server of the test program's own: its display name, or empty.
inline std::string startXServer(Helper& server) {
    const std::string number = startReporting(
        server, {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0", "1024x768x24"});
    return number.empty() ? std::string() : ":" + number;
}

// A session bus of the test program's own, which starts nothing of the machine's: its address, or empty.
inline std::string startBus(Helper& daemon) {
    return startReporting(daemon, {"dbus-daemon", "--config-file=" HALVRICK_TEST_BUS_CONFIG, "--nofork",
                                   "--print-address=3"});
}

// Processes events until `done`, for at most 20 s of a loaded machine.
inline bool until(const std::function<bool()>& done) {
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

// Processes events for `ms` milliseconds: what follows from them has run.
inline void settle(int ms = 300) {
    QElapsedTimer timer;
    timer.start();
    while (!timer.hasExpired(ms)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

inline QIcon filled(const QColor& colour) {
    QPixmap pixmap(22, 22);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Qt's window inside an XEmbed tray, once the tray has taken it in.
inline QWidget* iconWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("QSystemTrayIconSys") && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// Whether an XEmbed tray holds the selection of the display's first screen.
inline bool trayHostIsThere() {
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

// Starts the XEmbed tray host and waits for it to take the tray's selection; false when it did not.
inline bool startTrayHost(Helper& host) {
    if (!host.start({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"})) {
        return false;
    }
    for (int i = 0; i < 400 && !trayHostIsThere(); ++i) {
        ::usleep(50000);
    }
    return trayHostIsThere();
}

// Runs the test program's tests on an X server and a session bus of its own, where no StatusNotifierItem host
// answers whatever the machine runs, in one application object for all of them: the tray hosts come and go
// with the tests. 77 (skipped) when either cannot be started.
inline int runOnDesktopOfItsOwn(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Helper server;
    const std::string display = startXServer(server);
    if (display.empty()) {
        std::printf("skipped: Xvfb could not be started\n");
        return 77;
    }
    Helper bus;
    const std::string address = startBus(bus);
    if (address.empty()) {
        std::printf("skipped: dbus-daemon could not be started\n");
        return 77;
    }
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    // Qt's tray icons need its X11 plugin: the offscreen one has none.
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    int status = 0;
    {
        QApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    return status;
}

} // namespace halvrick::traytest
