#include "ui/X11KeyboardServer.h"

#include "ui/WindowKeys.h"
#include "ui/WindowShell.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

// The application object on a private X server is made by the suite of WindowShellX11Test.cpp.

namespace halvrick {

// The server's key code of Return.
unsigned int returnKeyCode(_XDisplay* display);

namespace {

_XDisplay* applicationDisplay() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// The events of one key that reach the program's windows, before anything of the program hears of them.
class KeyLog : public QObject {
public:
    explicit KeyLog(int key) : key_(key) { qApp->installEventFilter(this); }

    int presses = 0;
    int releases = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool press = event->type() == QEvent::KeyPress;
        if ((press || event->type() == QEvent::KeyRelease) && watched->isWindowType() &&
            static_cast<QKeyEvent*>(event)->key() == key_) {
            ++(press ? presses : releases);
        }
        return false;
    }

private:
    int key_;
};

class X11KeyboardServerTest : public testing::Test {
protected:
    void SetUp() override {
        display = applicationDisplay();
        if (!display) {
            GTEST_SKIP() << "no X server";
        }
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            GTEST_SKIP() << "xdotool is not installed";
        }
        returnCode = returnKeyCode(display);
    }

    // Presses or lets go of Return at the server, as a keyboard does.
    static bool xdotool(const char* action) {
        return QProcess::execute(QStringLiteral("xdotool"),
                                 {QString::fromLatin1(action), QStringLiteral("Return")}) == 0;
    }

    _XDisplay* display = nullptr;
    unsigned int returnCode = 0;
};

// The server sends a held key as presses alone, and tells which keys are down.
TEST_F(X11KeyboardServerTest, TheServerSendsAHeldKeyAsPressesAndSaysWhichKeysAreDown) {
    const auto keyboard = X11KeyboardServer::forApplication();
    EXPECT_TRUE(keyboard->releasesOnlyWhenLetGo());
    ASSERT_TRUE(xdotool("keydown"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return keyboard->isDown(returnCode) == true; }));
    ASSERT_TRUE(xdotool("keyup"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return keyboard->isDown(returnCode) == false; }));
    EXPECT_EQ(keyboard->isDown(0), std::nullopt) << "a key the program made is nobody's";
}

// The keys down as each window it follows got the keyboard, as they were then whatever came since, for as
// long as the window has it: Return held as the second window got it and let go since, up as the first got
// it back.
TEST_F(X11KeyboardServerTest, ItSaysWhichKeysWereDownAsAWindowGotTheKeyboard) {
    const auto keyboard = X11KeyboardServer::forApplication();
    const auto shown = [&keyboard](const char* title) {
        auto window = WindowShell::make(QString::fromLatin1(title), QSize(120, 80));
        window->winId();
        keyboard->followFocusInto(*window->windowHandle());
        window->show();
        return window;
    };
    const auto first = shown("First");
    const auto second = shown("Second");
    const auto focus = [](QWidget& window) {
        window.activateWindow();
        return QTest::qWaitFor([&window] { return QGuiApplication::focusWindow() == window.windowHandle(); });
    };
    ASSERT_TRUE(focus(*first));
    EXPECT_EQ(keyboard->wasDownAsFocused(*first->windowHandle(), returnCode), false);
    ASSERT_TRUE(xdotool("keydown"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard->isDown(returnCode) == true; }));
    ASSERT_TRUE(focus(*second));
    ASSERT_TRUE(xdotool("keyup"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard->isDown(returnCode) == false; }));
    EXPECT_EQ(keyboard->wasDownAsFocused(*second->windowHandle(), returnCode), true);
    ASSERT_TRUE(focus(*first));
    EXPECT_EQ(keyboard->wasDownAsFocused(*first->windowHandle(), returnCode), false);
    EXPECT_EQ(keyboard->wasDownAsFocused(*first->windowHandle(), 0), std::nullopt) << "a key the program made";
    EXPECT_EQ(keyboard->wasDownAsFocused(*second->windowHandle(), returnCode), std::nullopt)
        << "a window that lost the keyboard";

    // A window it does not follow, it says nothing of.
    auto unfollowed = WindowShell::make(QStringLiteral("Third"), QSize(120, 80));
    unfollowed->show();
    ASSERT_TRUE(focus(*unfollowed));
    EXPECT_EQ(keyboard->wasDownAsFocused(*unfollowed->windowHandle(), returnCode), std::nullopt);
}

// Return held on a button of a window reaches the window as presses and one release when it is let go, and
// presses the button once.
TEST_F(X11KeyboardServerTest, ReturnHeldOnAButtonPressesItOnce) {
    WindowKeys::useKeyboard(X11KeyboardServer::forApplication());
    auto window = WindowShell::make(QStringLiteral("Keys"), QSize(200, 100));
    auto* button = new QPushButton(QStringLiteral("Delete"), window.get());
    (new QVBoxLayout(window.get()))->addWidget(button);
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, button, [&pressed] { ++pressed; });
    WindowShell::present(*window, true);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    button->setFocus();

    const KeyLog log(Qt::Key_Return);
    ASSERT_TRUE(xdotool("keydown"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.presses >= 5; }, 10000)) << log.presses << " presses";
    EXPECT_EQ(log.releases, 0) << "a repeat came as a release and a press";
    ASSERT_TRUE(xdotool("keyup"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.releases == 1; }));
    EXPECT_EQ(pressed, 1);
}

} // namespace
} // namespace halvrick

// Last: the X headers' names clash with Qt's.
#include <X11/Xlib.h>
#include <X11/keysym.h>

unsigned int halvrick::returnKeyCode(Display* display) {
    return XKeysymToKeycode(display, XK_Return);
}
