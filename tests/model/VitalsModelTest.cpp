/*
 * Tests VitalsModel as one unit. Readings handed to ingest are published through machine() and
 * machineChanged, booked into the store's ledger, and logged as an event when free storage jumps.
 * Folder measurement runs the injected sizer on a WorkerQueue and is delivered back on this thread
 * through the Qt event loop. Comparisons need both a reading and an older snapshot. The fixture's
 * make wires every clock to the fixture's own fields, so a test moves time by changing `now`, and
 * each sizer call is counted in `walks`.
 */
#include "model/VitalsModel.h"

#include "TestApplication.h"
#include "sampling/FolderSizer.h"
#include "sampling/WorkerQueue.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <memory>
#include <string>
#include <vector>

namespace halvrick {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// The vitals model alone, over a fixed clock, a real folder worker and a sizer that returns `result`.
class VitalsModelTest : public testing::Test {
protected:
    // The test application is set up before make, so the model is built with it in place, and
    // settle can later pump its event loop.
    VitalsModelTest() {
        testApplication();
        make(folder.path());
    }

    void make(std::optional<QString> dataFolder) {
        // The old model goes before the new one is built, so two models never share the worker and
        // the log at the same time.
        model.reset();
        // The random source always answers 0 and no ledger writer is given, so nothing varies
        // between runs. The sizer ignores its stop token and returns `result` as it stands.
        model = std::make_unique<VitalsModel>(
            30,
            VitalsModel::Services{
                .clocks = {[this] { return now; }, [this] { return calendar; }, [this] { return monotonic; }},
                .random = [](std::size_t) { return std::size_t(0); },
                .folderWorker = &worker,
                .measureFolders =
                    [this](std::stop_token) {
                        // Runs on the worker's thread; tests read `walks` only after settle has
                        // seen the measurement end.
                        ++walks;
                        return result;
                    },
                .dataFolder = std::move(dataFolder),
                .ledgerWriter = nullptr,
                .writeLog = [this](const std::string& line) { logged.push_back(line); }});
    }

    MachineVitals vitals(std::uint64_t storageFree) const {
        return MachineVitals{.date = now,
                             .memoryTotal = 8ULL << 30,
                             .memoryUsed = 4ULL << 30,
                             .memoryCached = 1ULL << 30,
                             .swapUsed = 0,
                             .pressure = MemoryPressure::normal,
                             .storageTotal = 500'000'000'000,
                             .storageFree = storageFree};
    }

    // Delivers the walk's result, within 5 s.
    void settle() {
        // Pumps events in slices of up to 20 ms until the walk is reported done, so the worker's
        // result reaches this thread. Past 5 s the assertion fails the test instead of letting it
        // hang.
        QDeadlineTimer deadline(5000);
        while (model->isMeasuringFolders() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_FALSE(model->isMeasuringFolders());
    }

    Calendar calendar{"Europe/Berlin"};
    Date now = calendar.date(2026, 3, 5, 9, 0, 0);
    std::chrono::steady_clock::time_point monotonic;
    QTemporaryDir folder;
    WorkerQueue worker{"vitals.test"};
    // Two sized folders, one denied and one partly measured. The folder test expects the sizes
    // listed in name order, documents before downloads.
    FolderSizer::Result result{
        {{"downloads", 3'000'000'000}, {"documents", 1'000'000'000}}, {"desktop"}, {"documents"}};
    int walks = 0;
    std::vector<std::string> logged;
    std::unique_ptr<VitalsModel> model;
};

TEST_F(VitalsModelTest, AReadingIsPublishedBookedAndAStorageJumpLoggedAsAnEvent) {
    int machine = 0;
    QObject::connect(model.get(), &VitalsModel::machineChanged, [&] { ++machine; });
    // Two readings 60 s apart, with free storage rising by 5 GB (from 200 to 205 billion bytes);
    // that rise is what must be booked as the one storageFreed event.
    model->ingest(vitals(200'000'000'000), {{"org.example.editor", "Editor", 2ULL << 30}});
    now += 60;
    model->ingest(vitals(205'000'000'000), {});

    EXPECT_EQ(machine, 2);
    ASSERT_TRUE(model->machine());
    EXPECT_EQ(model->machine()->storageFree, 205'000'000'000u);
    const std::optional<VitalsDay> day = model->store().ledger().day(now, calendar);
    ASSERT_TRUE(day);
    EXPECT_EQ(day->peakMemoryUsed, 4ULL << 30);
    ASSERT_EQ(model->store().ledger().events.size(), 1u);
    // Stamped with the clock, the event before the summary.
    ASSERT_EQ(logged.size(), 3u);
    // The event is the second of three log lines, stamped with the fixture clock's 09:00 plus the
    // 60 s before the second reading.
    EXPECT_EQ(logged[1], "[09:01:00.0] VITALS: storageFreed");
    // Both readings fall on today, so there is no peak for yesterday yet.
    EXPECT_THAT(model->yesterdayMemoryPeaks(), IsEmpty());
}

TEST_F(VitalsModelTest, FoldersAreMeasuredOnTheWorkerOnceAtATimeAndAutomaticallyOnlyAfterAFirstMeasurement) {
    // With the last argument true and no measurement made yet, nothing starts. With it false a
    // walk starts, and a further request while that walk runs adds none, as walks ending at 1
    // shows.
    model->measureFoldersIfNeeded(now, false, true);
    EXPECT_FALSE(model->isMeasuringFolders());

    model->measureFoldersIfNeeded(now, false, false);
    EXPECT_TRUE(model->isMeasuringFolders());
    model->measureFoldersIfNeeded(now, true, false);
    settle();
    EXPECT_EQ(walks, 1);
    EXPECT_THAT(model->folderSizesToday(),
                ElementsAre(Pair("documents", 1'000'000'000u), Pair("downloads", 3'000'000'000u)));
    EXPECT_THAT(model->folderDenied(), ElementsAre("desktop"));
    EXPECT_TRUE(model->folderAccessDenied());
    EXPECT_THAT(model->folderPartlyMeasured(), ElementsAre("documents"));
    EXPECT_FALSE(model->store().isDirty());

    // Within six hours only a forced measurement walks again.
    now += 3600;
    model->measureFoldersIfNeeded(now, false, true);
    EXPECT_FALSE(model->isMeasuringFolders());
    // 3600 + 5 × 3600 + 1 = 21 601 s after the first walk, one second past six hours, so the same
    // automatic request now starts a second walk.
    now += 5 * 3600 + 1;
    model->measureFoldersIfNeeded(now, false, true);
    EXPECT_TRUE(model->isMeasuringFolders());
    settle();
    EXPECT_EQ(walks, 2);
}

TEST_F(VitalsModelTest, ComparisonsNeedAReadingAndAnEarlierSnapshot) {
    // Without any reading there are no rows, even before a snapshot exists.
    EXPECT_THAT(model->vitalsComparisons(now), IsEmpty());
    // A snapshot exactly one day old with 210 GB free; the reading after it has 200 GB free, so
    // the yesterday row shows 200 − 210 = −10 GB.
    model->store().ledger().snapshots.push_back(
        VitalsSnapshot(now - 86400, 4ULL << 30, 0, MemoryPressure::normal, 210'000'000'000));
    model->ingest(vitals(200'000'000'000), {});

    const std::vector<VitalsComparison> rows = model->vitalsComparisons(now);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().id, "yesterday");
    EXPECT_EQ(rows.front().change.storageFree, -10'000'000'000);
}

} // namespace
} // namespace halvrick
