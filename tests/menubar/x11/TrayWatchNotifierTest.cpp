#include "menubar/TrayPresence.h"
#include "menubar/TrayWatch.h"
#include "TrayDesktop.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <csignal>

namespace halvrick {
namespace {

using namespace traytest;

// A python3 that has the D-Bus and GLib bindings the fake watcher needs; empty when none has.
std::string serverPython() {
    for (const char* candidate : {"python3", "/usr/bin/python3"}) {
        Helper probe;
        if (probe.start({candidate, "-c", "import dbus, gi"}) && probe.wait() == 0) {
            return candidate;
        }
    }
    return {};
}

// A StatusNotifierItem watcher of the test's own on the test program's bus, with a host that comes and goes
// on command (fake-status-notifier.py). Its record tells which items registered with it.
class FakeWatcher {
public:
    explicit FakeWatcher(const QTemporaryDir& folder) : record_(folder.filePath(QStringLiteral("record"))) {}

    // Started, with its host registered when `host`, its properties left out of its description when
    // `bare`: true once it owns the watcher's name.
    bool start(const std::string& python, bool host, bool bare = false) {
        std::vector<std::string> arguments{python, HALVRICK_FAKE_STATUS_NOTIFIER};
        if (host) {
            arguments.emplace_back("--host");
        }
        if (bare) {
            arguments.emplace_back("--bare");
        }
        arguments.push_back(record_.toStdString());
        return helper_.start(arguments) && until([this] { return lines().contains("Watching"); });
    }
    // Its host registers, or unregisters.
    void hostComes() { helper_.signal(SIGUSR1); }
    void hostGoes() { helper_.signal(SIGUSR2); }
    // Ends it, and its name with it.
    void stop() { helper_.stop(); }
    // How many times an item registered with it.
    int items() const { return static_cast<int>(lines().filter(QStringLiteral("Item ")).size()); }

private:
    QStringList lines() const {
        QFile file(record_);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))
                                              : QStringList();
    }

    QString record_;
    Helper helper_;
};

// Each test brings its own watcher up and ends it; a presence is made only while a host is registered, so
// that Qt, which keeps the kind of tray it found first, makes StatusNotifierItems in whatever order the
// tests run.
class TrayWatchNotifierTest : public testing::Test {
protected:
    void SetUp() override {
        python_ = serverPython();
        if (python_.empty()) {
            GTEST_SKIP() << "no python3 with D-Bus and GLib bindings (python3-dbus, python3-gi)";
        }
        ASSERT_TRUE(folder_.isValid());
    }

    // Made as the program makes it, once the desktop is as the test wants it: the tray there now first, then
    // each that comes and goes.
    std::unique_ptr<TrayPresence> watch() {
        watch_ = std::make_unique<SystemTrayWatch>();
        std::unique_ptr<TrayPresence> now = watch_->trayNow();
        watch_->onTray = [this](std::unique_ptr<TrayPresence> tray) {
            presence_ = std::move(tray);
            ++came_;
        };
        // Dropped, as the status item drops it.
        watch_->onTrayGone = [this] {
            presence_.reset();
            ++went_;
        };
        return now;
    }

    std::string python_;
    QTemporaryDir folder_;
    std::unique_ptr<SystemTrayWatch> watch_;
    std::unique_ptr<TrayPresence> presence_;
    int came_ = 0;
    int went_ = 0;
};

// A host that registers with the watcher after the start gets the icon, whose item registers with the
// watcher; as the host unregisters the watch says so, and a host registering again gets a new item.
TEST_F(TrayWatchNotifierTest, AHostThatComesGoesAndComesAgainIsFollowed) {
    FakeWatcher watcher(folder_);
    ASSERT_TRUE(watcher.start(python_, false)) << "the fake watcher did not take its name";
    ASSERT_EQ(watch(), nullptr) << "a watcher without a host is no tray";

    watcher.hostComes();
    ASSERT_TRUE(until([this] { return came_ == 1; })) << "the watch saw no host come";
    int taken = 0;
    presence_->onTaken = [&taken] { ++taken; };
    EXPECT_FALSE(presence_->isTaken()) << "no icon yet";
    presence_->setIcon(filled(Qt::red));
    EXPECT_TRUE(until([&] { return watcher.items() == 1; })) << "the item did not register with the watcher";
    EXPECT_TRUE(until([&] { return presence_->isTaken(); })) << "the registered item does not count as taken";
    EXPECT_EQ(taken, 1);

    watcher.hostGoes();
    ASSERT_TRUE(until([this] { return went_ == 1; })) << "the watch saw the host go";

    watcher.hostComes();
    ASSERT_TRUE(until([this] { return came_ == 2; })) << "the watch saw no host come again";
    ASSERT_NE(presence_, nullptr);
    presence_->setIcon(filled(Qt::green));
    EXPECT_TRUE(until([&] { return watcher.items() == 2; })) << "the new item did not register";
    settle();
    EXPECT_EQ(came_, 2);
    EXPECT_EQ(went_, 1);
}

// A tray there at the start is the presence the watch gives at once; when its watcher ends the watch says
// so, and a watcher that comes back with a host gets the icon again, its item registered with it.
TEST_F(TrayWatchNotifierTest, AWatcherThatEndsAndComesBackIsFollowed) {
    FakeWatcher watcher(folder_);
    ASSERT_TRUE(watcher.start(python_, true)) << "the fake watcher did not take its name";
    presence_ = watch();
    ASSERT_NE(presence_, nullptr) << "a watcher with a host is a tray";
    presence_->setIcon(filled(Qt::red));
    ASSERT_TRUE(until([&] { return watcher.items() == 1; })) << "the item did not register with the watcher";
    settle();
    EXPECT_EQ(came_, 0) << "the tray there at the start is not handed over again";

    watcher.stop();
    ASSERT_TRUE(until([this] { return went_ == 1; })) << "the watch saw the watcher go";

    QTemporaryDir elsewhere;
    FakeWatcher again(elsewhere);
    ASSERT_TRUE(again.start(python_, true)) << "the second fake watcher did not take its name";
    ASSERT_TRUE(until([this] { return came_ == 1; })) << "the watch saw no watcher come back";
    presence_->setIcon(filled(Qt::green));
    EXPECT_TRUE(until([&] { return again.items() >= 1; })) << "the item did not register with the new watcher";
    EXPECT_TRUE(until([&] { return presence_->isTaken(); }));
    settle();
    EXPECT_EQ(came_, 1);
    EXPECT_EQ(went_, 1);
}

// A watcher that answers for its host but leaves its properties out of its description: Qt finds no
// StatusNotifierItem host through it and makes no item, so the icon is never taken, though the watch hands a
// presence over. Run in a process of its own (CTest's halvrick_tray_notifier_bare_tests): Qt keeps what it
// found for the life of the process.
TEST_F(TrayWatchNotifierTest, AWatcherLeavingItsPropertiesOutNeverTakesTheIcon) {
    FakeWatcher watcher(folder_);
    ASSERT_TRUE(watcher.start(python_, true, true)) << "the fake watcher did not take its name";
    presence_ = watch();
    ASSERT_NE(presence_, nullptr) << "the watcher says it has a host";
    bool taken = false;
    presence_->onTaken = [&taken] { taken = true; };
    presence_->setIcon(filled(Qt::red));
    // Long enough for an item to register, were there one.
    settle(1000);
    EXPECT_EQ(watcher.items(), 0);
    EXPECT_FALSE(presence_->isTaken());
    EXPECT_FALSE(taken);
}

} // namespace
} // namespace halvrick

int main(int argc, char** argv) { return halvrick::traytest::runOnDesktopOfItsOwn(argc, argv); }
