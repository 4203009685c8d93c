#include "ui/WindowShell.h"

#include "Xvfb.h"

#include <QApplication>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

namespace halvrick {
namespace {

// What the X platform plugin complains of, kept for the tests; other messages go where they went.
QStringList xcbComplaints;
QtMessageHandler previousHandler = nullptr;

void keepXcbComplaints(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && context.category &&
        QByteArrayView(context.category).startsWith("qt.qpa.xcb")) {
        xcbComplaints.append(message);
    } else if (previousHandler) {
        previousHandler(type, context, message);
    }
}

// The program's application object on the X platform, connected to a private server that outlives it.
class PrivateXServer : public testing::Environment {
public:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        const std::string display = server_.start();
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        qputenv("DISPLAY", display.c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
        previousHandler = qInstallMessageHandler(&keepXcbComplaints);
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }

    void TearDown() override {
        app_.reset();
        qInstallMessageHandler(previousHandler);
    }

private:
    Xvfb server_;
    int argc_ = 1;
    char name_[9] = "halvrick";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

const bool registered = [] {
    testing::AddGlobalTestEnvironment(new PrivateXServer);
    return true;
}();

// A closed window's backing store goes with its native window, and the X server is asked for no image
// to put in its place: a store sized to nothing would ask for the largest one there is, which a machine
// with strict overcommit refuses and every other one logs.
TEST(WindowShellX11Test, ClosingAWindowGivesBackItsBackingStoreAndAsksTheServerForNothing) {
    ASSERT_TRUE(registered && QApplication::instance());
    xcbComplaints.clear();
    auto window = WindowShell::make(QStringLiteral("Vitals"), QSize(300, 200));
    for (const bool firstShow : {true, false}) {
        WindowShell::present(*window, firstShow);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->repaint();
        ASSERT_TRUE(window->backingStore());

        window->close();
        QCoreApplication::processEvents();
        EXPECT_FALSE(window->testAttribute(Qt::WA_WState_Created));
        EXPECT_EQ(window->backingStore(), nullptr);
    }
    EXPECT_THAT(xcbComplaints, testing::IsEmpty());
}

} // namespace
} // namespace halvrick
