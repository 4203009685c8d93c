/*
 * Checks the vitals window controller. It builds its window only on the first show. On every later
 * show it puts in a fresh view while the window keeps its place and size. Showing starts a folder
 * measurement only when none was made recently. The window can also be read by a screen reader.
 * TearDown lets any measurement a show started finish, for up to five seconds, before the fixture
 * goes on.
 */
#include "VitalsTestSupport.h"

#include "AccessibleTree.h"
#include "reports/VitalsWindowController.h"

#include <QDeadlineTimer>

namespace halvrick::vitalstest {
namespace {

class VitalsWindowControllerTest : public VitalsTest {
protected:
    void TearDown() override {
        QDeadlineTimer deadline(5000);
        // The measurement finishes through the event loop, so events are handled for at most 20 ms
        // per turn until it ends or the deadline passes.
        while (model->vitals().isMeasuringFolders() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
};

TEST_F(VitalsWindowControllerTest, MadeOnFirstShowThenAFreshViewOnEveryShowWithoutMovingTheWindow) {
    VitalsWindowController controller(model->vitals(), model->blame(), environment());
    // Nothing is built before the first show.
    EXPECT_EQ(controller.window(), nullptr);

    controller.show();
    QWidget* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Vitals");
    EXPECT_EQ(window->minimumSize(), QSize(560, 520));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window->isVisible());
    // Coming on screen measures the folders: nothing was ever measured.
    EXPECT_TRUE(model->vitals().isMeasuringFolders());
    // A QPointer turns null when the view is deleted, which lets the second show prove the old
    // view was thrown away.
    QPointer<VitalsView> first = controller.view();
    ASSERT_TRUE(first);

    // The window is moved and resized away from where it started, so that the checks after the
    // next show can tell the window kept them rather than being placed again.
    window->move(window->pos() + QPoint(37, 23));
    const QPoint moved = window->pos();
    window->resize(700, 800);
    window->close();
    EXPECT_FALSE(window->isVisible());

    controller.show();
    EXPECT_EQ(controller.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(first);
    EXPECT_NE(controller.view(), nullptr);
    EXPECT_EQ(window->pos(), moved);
    EXPECT_EQ(window->size(), QSize(700, 800));
}

TEST_F(VitalsWindowControllerTest, ARecentMeasurementIsNotRepeatedOnShow) {
    // One folder was measured an hour ago, which counts as recent, so show must not start another
    // measurement.
    ledger().recordFolderSizes({{"downloads", 1}}, world.now - 3600, world.calendar);
    VitalsWindowController controller(model->vitals(), model->blame(), environment());
    controller.show();
    EXPECT_FALSE(model->vitals().isMeasuringFolders());
    // The figures were refreshed all the same.
    EXPECT_TRUE(model->vitals().folderComparisons().empty());
    EXPECT_TRUE(model->vitals().hasMeasuredFoldersToday());
}

TEST_F(VitalsWindowControllerTest, AScreenReaderCanReadTheWholeWindow) {
    accessibletree::activate();
    VitalsWindowController controller(model->vitals(), model->blame(), environment());
    controller.show();
    accessibletree::expectReadable(*controller.window());
}
} // namespace
} // namespace halvrick::vitalstest
