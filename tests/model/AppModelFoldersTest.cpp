/*
 * Tests how the model's vitals measure folder sizes: the sizer runs off the main thread, held at a
 * promise-backed gate the test opens, and its result is booked once the main thread's events are
 * processed. AppModelFolderWalkTest swaps in a process sampler whose sweeps run on the model's
 * worker queue, to check that sweeps keep being delivered and booked while a walk is held.
 * AppModelVitalsComparisonTest seeds snapshots and folder sizes straight into the ledgers and
 * feeds machine vitals, to check which comparison rows appear and when storage counts as moved
 * elsewhere. Each fixture sets the world up before the model is made.
 */
#include "AppModelFakes.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <future>
#include <gmock/gmock.h>
#include <mutex>
#include <thread>

namespace halvrick {
namespace {

using fakes::ModelTest;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// The sizer blocks until the test lets it finish, and tells on which thread it ran.
class AppModelFoldersTest : public ModelTest {
protected:
    // Installs the blocking sizer before make(), since the world's sizer is called from the worker
    // and must not change while a walk runs.
    AppModelFoldersTest() {
        world.measureFolders = [this] {
            {
                // The count and thread id are written under the mutex that walkStarted waits on,
                // so its predicate never sees a half-made update.
                std::lock_guard lock(startedMutex);
                ++calls;
                ranOn = std::this_thread::get_id();
            }
            startedChanged.notify_all();
            // Blocks the walk until release() fulfils the promise; every walk in between waits on
            // the same shared future.
            gate.wait();
            return result;
        };
        // The temporary folder receives vitals.json, so tests can tell whether a result was booked
        // and saved.
        world.dataFolder = folder.path();
        make();
    }

    // The model goes first, while the walk it may still be running can read the gate and the result.
    ~AppModelFoldersTest() override {
        // Opens the gate first so a walk still blocked on it can return while the model tears
        // down; the gate and result are members, so they are still alive at that point.
        release();
        model.reset();
    }

    // The flag keeps set_value from being called twice, which std::promise rejects by throwing.
    void release() {
        if (!released) {
            released = true;
            open.set_value();
        }
    }

    // True once the sizer has been entered `count` times, within 5 s.
    bool walkStarted(int count) {
        std::unique_lock lock(startedMutex);
        // With a predicate, wait_for returns its final value, so this is false when fewer than
        // `count` walks have begun within 5 s.
        return startedChanged.wait_for(lock, std::chrono::seconds(5), [&] { return calls >= count; });
    }

    // Lets the running walk finish and delivers its result.
    void finish() {
        release();
        QDeadlineTimer deadline(5000);
        // The result reaches the model through the main thread's events, so they are pumped in
        // slices of at most 20 ms until measuring ends or 5 s pass.
        while (model && model->vitals().isMeasuringFolders() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // ASSERT in a void helper only returns from finish(), so on failure the gate is left spent
        // and later waits pass straight through.
        ASSERT_FALSE(model->vitals().isMeasuringFolders());
        // A fresh promise and future, so the next walk blocks again until the next release().
        open = std::promise<void>();
        gate = open.get_future().share();
        released = false;
    }

    QTemporaryDir folder;
    // Two sizes, then one denied folder ("desktop"), then one partly measured ("documents"),
    // matching what the first test reads back.
    FolderSizer::Result result{
        {{"downloads", 3'000'000'000}, {"documents", 1'000'000'000}}, {"desktop"}, {"documents"}};
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    bool released = false;
    std::mutex startedMutex;
    std::condition_variable startedChanged;
    // Atomic because tests read it without taking startedMutex.
    std::atomic<int> calls = 0;
    std::thread::id ranOn;
};

// The second request, forced, arrives while a walk runs, yet the sizer is entered once; sizes come
// back ordered by id, and the saved file plus a clean store show the result was written.
TEST_F(AppModelFoldersTest, MeasuredOnTheWorkerOnceAtATimeAndBookedOnTheMainThread) {
    // A fresh installation: opening the popover never measures.
    model->popoverWillOpen(false);
    EXPECT_FALSE(model->vitals().isMeasuringFolders());
    EXPECT_FALSE(model->vitals().hasMeasuredFoldersToday());

    model->vitals().measureFoldersIfNeeded(world.now, false, false);
    EXPECT_TRUE(model->vitals().isMeasuringFolders());
    model->vitals().measureFoldersIfNeeded(world.now, true, false);
    finish();

    EXPECT_EQ(calls, 1);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_THAT(model->vitals().folderSizesToday(),
                ElementsAre(Pair("documents", 1'000'000'000), Pair("downloads", 3'000'000'000)));
    EXPECT_TRUE(model->vitals().hasMeasuredFoldersToday());
    EXPECT_THAT(model->vitals().folderDenied(), ElementsAre("desktop"));
    EXPECT_TRUE(model->vitals().folderAccessDenied());
    EXPECT_THAT(model->vitals().folderPartlyMeasured(), ElementsAre("documents"));
    EXPECT_FALSE(model->vitals().store().isDirty());
    EXPECT_TRUE(QFile::exists(folder.filePath("vitals.json")));
    EXPECT_THAT(model->vitals().folderComparisons(), IsEmpty());
    // Nothing earlier to compare with.
    EXPECT_FALSE(model->vitals().storageMovedElsewhere());
}

// Timeline: the popover skips a measure 5 h after the first, the forced call still measures; 7 h
// after that the popover measures again; a day later downloads goes from 4 GB to 5 GB, giving one
// growth row.
TEST_F(AppModelFoldersTest, ThePopoverMeasuresAgainOnlySixHoursLaterAndTheButtonAlways) {
    model->vitals().measureFoldersIfNeeded(world.now, false, false);
    finish();

    world.advance(5 * 3600);
    model->popoverWillOpen(false);
    EXPECT_FALSE(model->vitals().isMeasuringFolders());
    model->vitals().measureFoldersIfNeeded(world.now, true, false);
    EXPECT_TRUE(model->vitals().isMeasuringFolders());
    finish();
    EXPECT_EQ(calls, 2);

    world.advance(7 * 3600);
    result = {{{"downloads", 4'000'000'000}}, {}, {}};
    model->popoverWillOpen(false);
    EXPECT_TRUE(model->vitals().isMeasuringFolders());
    finish();
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(model->vitals().folderAccessDenied());
    EXPECT_THAT(model->vitals().folderDenied(), IsEmpty());
    EXPECT_THAT(model->vitals().folderPartlyMeasured(), IsEmpty());

    // The next day against this one: Downloads grew by a gigabyte.
    world.advance(24 * 3600);
    result = {{{"downloads", 5'000'000'000}}, {}, {}};
    model->vitals().measureFoldersIfNeeded(world.now, true, false);
    finish();
    ASSERT_EQ(model->vitals().folderGrowth().size(), 1u);
    EXPECT_EQ(model->vitals().folderGrowth().front().id, "downloads");
}

// The model goes right after the gate opens, so the walk may not even have begun: at most one
// call.
TEST_F(AppModelFoldersTest, AModelGoneBeforeTheWalkEndsBooksNothing) {
    model->vitals().measureFoldersIfNeeded(world.now, false, false);
    release();
    model.reset();
    QCoreApplication::processEvents();
    EXPECT_LE(calls, 1);
}

// Builds its own services so the sizer sees the stop token; sawStop is read straight after reset,
// so it is true only if stop was requested before the model's destruction finished.
TEST_F(AppModelFoldersTest, DestroyingTheModelStopsTheWalkItRunsAndTakesNoResult) {
    model.reset();
    std::promise<void> started;
    std::atomic<bool> sawStop = false;
    AppServices services = world.services();
    // Ends only when asked to stop, or ten seconds later for a model that never asks.
    services.measureFolders = [&](std::stop_token stop) {
        started.set_value();
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        // condition_variable_any::wait_for with a stop token returns on stop, on timeout or when
        // the predicate holds; this one never holds.
        never.wait_for(lock, stop, std::chrono::seconds(10), [] { return false; });
        sawStop = stop.stop_requested();
        return result;
    };
    model = std::make_unique<AppModel>(Config::defaults(), *settings, notifier, std::move(services));
    model->vitals().measureFoldersIfNeeded(world.now, true, false);
    // Waits until the walk has begun, so the model is destroyed mid-walk rather than before it
    // starts.
    ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);

    model.reset();
    EXPECT_TRUE(sawStop);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(folder.filePath("vitals.json")));
}

// One process that keeps a whole core busy, read on the worker thread at the world's monotonic time.
class HogReader : public ProcessReader {
public:
    explicit HogReader(const fakes::FakeWorld& world) : world_(world) {}
    // Every other pid reports fixed counts, so only the hog accrues CPU time.
    std::optional<ProcessStat> readStat(std::int32_t pid) override {
        if (pid != hogPID) {
            return ProcessStat{1, 1, 0, 2};
        }
        // At 100 ticks a second, ticks equal monotonic seconds × 100: a 2 s sweep adds 200 ticks,
        // which is 2 CPU seconds, one whole core.
        const auto ticks = static_cast<std::uint64_t>(std::llround(world_.monotonicSeconds() * 100));
        return ProcessStat{ticks, 1, 0, 2};
    }
    std::optional<std::uint64_t> readFootprint(std::int32_t) override { return 0; }
    std::optional<std::string> readPath(std::int32_t pid) override {
        return pid == hogPID ? "/usr/bin/hog" : "/opt/halvrick/halvrick";
    }
    std::optional<std::string> readName(std::int32_t pid) override {
        return pid == hogPID ? "hog" : "halvrick";
    }
    std::string readCgroup(std::int32_t) override { return {}; }
    double ticksPerSecond() const override { return 100; }

    static constexpr std::int32_t hogPID = 20;

private:
    const fakes::FakeWorld& world_;
};

class HogLister : public ProcessLister {
public:
    std::vector<std::int32_t> allPIDs() override { return {fakes::FakeLister::ownPID, HogReader::hogPID}; }
};

// The process sweeps run on the model's worker thread, as they do in the app.
class AppModelFolderWalkTest : public AppModelFoldersTest {
protected:
    AppModelFolderWalkTest() {
        model.reset();
        AppServices services = world.services();
        ProcessSampler::Sources sources;
        sources.tickReader = std::make_unique<fakes::FakeTicks>();
        sources.processLister = std::make_unique<HogLister>();
        sources.processReader = std::make_unique<HogReader>(world);
        auto timer = std::make_unique<fakes::ManualTimer>();
        // Points the world at this sampler's timer, so sweep() fires the one the model now uses.
        world.processTimer = timer.get();
        sources.timer = std::move(timer);
        sources.wallClock = [this] { return world.now; };
        sources.monotonicClock = [this] { return world.monotonicSeconds(); };
        sources.applications = [index = std::make_shared<const ApplicationIndex>()] { return index; };
        sources.coreCount = world.coreCount;
        sources.ownPID = fakes::FakeLister::ownPID;
        // Sweeps run on the model's worker queue instead of inline on the main thread.
        sources.executor = ProcessSampler::on(*services.worker);
        services.processSampler = std::make_unique<ProcessSampler>(std::move(sources));
        world.processSampler = services.processSampler.get();
        model = std::make_unique<AppModel>(Config::defaults(), *settings, notifier, std::move(services));
        model->start();
        // The first sweep only sets the baseline.
        EXPECT_TRUE(sweepDone());
    }

    // Runs the main thread's events until the sweep in flight has been delivered, for at most 5 s.
    bool sweepDone() {
        QDeadlineTimer deadline(5000);
        // Sweep results are delivered through main-thread events, so the loop pumps them until the
        // sampler stops sweeping.
        while (world.processSampler->isSweeping() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return !world.processSampler->isSweeping();
    }

    // One sweep, `seconds` after the previous one.
    bool sweep(double seconds = 2) {
        // Moving the clock first lets the hog's ticks grow by `seconds` × 100 before the sweep
        // reads them.
        world.advance(seconds);
        world.processTimer->fire();
        return sweepDone();
    }

    double hogSecondsToday() {
        const auto& days = model->stats().ledger().days;
        // Days are keyed through the world's calendar; zero means the hog has not yet been booked
        // today.
        const auto day = days.find(StatsLedger::dayKey(world.now, world.calendar));
        if (day == days.end() || !day->second.apps.contains("hog")) {
            return 0;
        }
        return day->second.apps.at("hog").cpuSeconds;
    }
};

TEST_F(AppModelFolderWalkTest, SweepsKeepTheirCadenceAndBookTheirTimeWhileAWalkRuns) {
    model->vitals().measureFoldersIfNeeded(world.now, true, false);
    ASSERT_TRUE(model->vitals().isMeasuringFolders());
    // The walk is under way on its worker before the first sweep is due.
    ASSERT_TRUE(walkStarted(1));
    // Well past the three intervals after which a late sweep only re-baselines.
    for (int held = 1; held <= 5; ++held) {
        ASSERT_TRUE(sweep()) << "sweep " << held << " waited for the walk";
        // Each 2 s sweep adds 2 s of hog time: 2, 4, … 10 while the walk is still held.
        EXPECT_DOUBLE_EQ(hogSecondsToday(), 2.0 * held);
        EXPECT_TRUE(model->vitals().isMeasuringFolders());
    }
    EXPECT_EQ(calls, 1);

    finish();
    EXPECT_THAT(model->vitals().folderSizesToday(),
                ElementsAre(Pair("documents", 1'000'000'000), Pair("downloads", 3'000'000'000)));
    ASSERT_TRUE(sweep());
    // Five held sweeps plus this one: 6 × 2 = 12 s.
    EXPECT_DOUBLE_EQ(hogSecondsToday(), 12.0);
}

} // namespace
} // namespace halvrick

namespace halvrick {
namespace {

class AppModelVitalsComparisonTest : public fakes::ModelTest {
protected:
    AppModelVitalsComparisonTest() { make(); }

    // Only the time and free storage vary; the other snapshot fields are fixed.
    void snapshot(Date at, std::uint64_t storageFree) {
        model->vitals().store().ledger().snapshots.push_back(
            VitalsSnapshot(at, 4ULL << 30, 0, MemoryPressure::normal, storageFree));
    }

    // Totals stay fixed, so each reading differs from the others only in free storage.
    void machine(std::uint64_t storageFree) {
        model->ingestVitals(MachineVitals{.date = world.now,
                                          .memoryTotal = 8ULL << 30,
                                          .memoryUsed = 4ULL << 30,
                                          .memoryCached = 1ULL << 30,
                                          .swapUsed = 0,
                                          .pressure = MemoryPressure::normal,
                                          .storageTotal = 500'000'000'000,
                                          .storageFree = storageFree});
    }

    std::vector<std::string> ids() const {
        std::vector<std::string> result;
        for (const VitalsComparison& row : model->vitals().vitalsComparisons(world.now)) {
            result.push_back(row.id);
        }
        return result;
    }

    static constexpr std::uint64_t free = 100'000'000'000;
};

TEST_F(AppModelVitalsComparisonTest, RowsNeedAMachineAndASnapshotOldEnough) {
    // One snapshot about a day old and one 299 s old; with no machine reading yet there are no
    // rows.
    snapshot(world.now - 86400 + 1000, free);
    snapshot(world.now - 299, free);
    EXPECT_THAT(ids(), testing::IsEmpty());
    machine(free);
    EXPECT_THAT(ids(), testing::ElementsAre("yesterday"));
    world.advance(2);
    // Two seconds on, the recent snapshot is 301 s old, so the "morning" threshold lies between
    // 299 and 301 s.
    EXPECT_THAT(ids(), testing::ElementsAre("morning", "yesterday"));
}

TEST_F(AppModelVitalsComparisonTest, StorageMovedElsewhereFromAQuarterGigabyteWhileTheFoldersStayed) {
    // Pairs of a drop in free storage and whether it counts as moved: exactly 250,000,000 bytes
    // does, one byte less does not.
    const std::vector<std::pair<std::uint64_t, bool>> cases{
        {250'000'000, true}, {249'999'999, false}, {0, false}};
    for (const auto& [drop, moved] : cases) {
        // A fresh model per case, so no earlier case's ledger entries or readings carry over.
        make();
        VitalsLedger& ledger = model->vitals().store().ledger();
        const Date yesterday = world.now - 86400;
        ledger.recordFolderSizes({{"downloads", 1'000'000'000}}, yesterday, world.calendar);
        ledger.recordFolderSizes({{"downloads", 1'000'000'000}}, world.now, world.calendar);
        snapshot(yesterday, free);
        // Folder sizes are the same on both days, so any drop in free storage since yesterday's
        // snapshot lies outside the measured folders.
        model->vitals().refreshFolders(world.now);
        machine(free - drop);
        EXPECT_EQ(model->vitals().storageMovedElsewhere(), moved) << drop;
    }
}

} // namespace
} // namespace halvrick
