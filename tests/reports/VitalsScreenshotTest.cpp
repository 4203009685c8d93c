/*
 * Takes pictures of the vitals window for people to look at, in three states: before any reading,
 * filled from a made-up week, and live from this machine. Each test builds its data and window,
 * lets the event loop deliver what the model published, and then hands the window to shoot. shoot
 * saves one picture of the window as shown and one of its whole scroll column. Files are written
 * only when HALVRICK_SCREENSHOTS names a folder. The first two tests still build everything
 * without it, and the live one is skipped.
 */
#include "VitalsTestSupport.h"

#include "reports/VitalsWindowController.h"

#include <QDeadlineTimer>
#include <QScrollArea>
#include <cstdio>

namespace halvrick::vitalstest {
namespace {

// Pictures of the window for people to look at; saved only when HALVRICK_SCREENSHOTS names a folder.
class VitalsScreenshotTest : public VitalsTest {
protected:
    // The window is taken as it is first. Then the content keeps its width and takes the height of
    // its size hint, so the "-full" picture shows every row the scroll area would otherwise cut
    // off.
    void shoot(VitalsView& view, QWidget& top, const QString& name) {
        screenshot(top, name);
        // The whole column, as scrolling would show it.
        QWidget* content = view.widget();
        content->resize(content->width(), content->sizeHint().height());
        screenshot(*content, name + "-full");
    }
};

// No reading has been ingested, so the view shows its empty state. window() fills in view and
// returns the owning top-level widget.
TEST_F(VitalsScreenshotTest, BeforeTheFirstReading) {
    VitalsView* view = nullptr;
    const auto top = window(&view);
    shoot(*view, *top, "vitals-before-reading");
}

TEST_F(VitalsScreenshotTest, AWeekOfFolderGrowthEventsAndAppPeaks) {
    // One row per day, oldest first, with the bytes of downloads, desktop and documents; downloads
    // grows from 1 GB to 5.6 GB over the six days.
    const std::vector<std::array<std::uint64_t, 3>> week{
        {1'000'000'000, 4'000'000'000, 12'000'000'000}, {1'500'000'000, 4'000'000'000, 12'000'000'000},
        {2'200'000'000, 3'800'000'000, 12'100'000'000}, {2'200'000'000, 3'000'000'000, 12'100'000'000},
        {4'200'000'000, 3'000'000'000, 12'100'000'000}, {5'600'000'000, 2'500'000'000, 12'100'000'000}};
    // i runs 0..5, so the rows land on daysAgo(5, 8) through daysAgo(0, 8): from five days ago to
    // today, each at 8 o'clock.
    for (int i = 0; i < 6; ++i) {
        ledger().recordFolderSizes({{"downloads", week[i][0]}, {"desktop", week[i][1]}, {"documents", week[i][2]}},
                                   daysAgo(5 - i, 8), world.calendar);
    }
    // Snapshots a week (604800 s), a day and three hours before now. Sizes are written as shifts:
    // 5ull << 30 is 5 GiB and 300ull << 20 is 300 MiB.
    ledger().snapshots = {VitalsSnapshot(world.now - 604800, 5ull << 30, 0, MemoryPressure::normal, 231'000'000'000),
                          VitalsSnapshot(world.now - 86400, 7ull << 30, 300ull << 20, MemoryPressure::normal,
                                         204'000'000'000),
                          VitalsSnapshot(world.now - 3 * 3600, 6ull << 30, 0, MemoryPressure::normal,
                                         201'000'000'000)};
    // Each event is given as seconds before now, from five days ago down to forty minutes ago.
    const std::vector<std::pair<double, VitalsEventKind>> events{
        {5 * 86400, VitalsEventKind::storageFilled(6'100'000'000)},
        {2 * 86400 + 3600, VitalsEventKind::swapStarted(300ull << 20)},
        {86400 + 600, VitalsEventKind::pressureCritical()},
        {5 * 3600, VitalsEventKind::memoryFreed(2ull << 30)},
        {40 * 60, VitalsEventKind::storageFreed(3'200'000'000)}};
    int n = 1;
    for (const auto& [ago, kind] : events) {
        // 36 characters of UUID plus the terminator. The counter fills the last twelve digits,
        // zero-padded, so the first id ends in 000000000001.
        char id[37];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n++);
        ledger().events.emplace_back(*Uuid::fromString(id), world.now - ago, kind);
    }
    // Yesterday's app peaks go into the ledger's day entry under the same key the ledger computes
    // for that date.
    VitalsDay yesterday(StatsLedger::dayKey(daysAgo(1), world.calendar));
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::uint64_t>>{
             {"Firefox", 2ull << 30}, {"Code", 3ull << 30}, {"Thunderbird", 600ull << 20}}) {
        const AppKey key = fakes::app(name);
        yesterday.apps[key.id] = AppMemoryPeak(key.id, name, bytes, bytes, daysAgo(1));
    }
    ledger().days[yesterday.day].apps = yesterday.apps;

    VitalsView* view = nullptr;
    const auto top = window(&view);
    // A current reading: 11 of 16 GiB used, 512 MiB swapped, warning pressure, and 92 GB free of 1
    // TB.
    model->ingestVitals(MachineVitals{.date = world.now,
                                      .memoryTotal = 16ull << 30,
                                      .memoryUsed = 11ull << 30,
                                      .memoryCached = 3ull << 30,
                                      .swapUsed = 512ull << 20,
                                      .pressure = MemoryPressure::warning,
                                      .storageTotal = 1'000'000'000'000,
                                      .storageFree = 92'000'000'000});
    ProcessSampler::Sample sample;
    sample.time = world.now;
    // Seven apps sampled at once; the footprint map is keyed by each fake app's key.
    sample.interval = 2;
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::uint64_t>>{
             {"Firefox", 3500ull << 20}, {"Code", 2ull << 30}, {"Thunderbird", 900ull << 20},
             {"Terminal", 300ull << 20}, {"Files", 180ull << 20}, {"Music", 120ull << 20}, {"Clock", 40ull << 20}}) {
        sample.footprints[fakes::app(name)] = bytes;
    }
    model->ingestProcesses(sample);
    // Folder comparisons are worked out from the ledger's recorded sizes against now.
    model->vitals().refreshFolders(world.now);
    settle();
    shoot(*view, *top, "vitals-fixture-week");
}

// This machine's own readings: the real samplers for a few seconds, folders included. Only with
// HALVRICK_SCREENSHOTS set, since it waits on the real machine.
TEST_F(VitalsScreenshotTest, ThisMachineLive) {
    if (qEnvironmentVariable("HALVRICK_SCREENSHOTS").isEmpty()) {
        GTEST_SKIP() << "set HALVRICK_SCREENSHOTS to a folder";
    }
    // These are the real system services, with no data folder.
    AppServices services = AppServices::system(std::make_shared<Defaults>(std::nullopt));
    services.dataFolder = std::nullopt;
    AppModel live(Config::defaults(), *settings, notifier, std::move(services));
    live.start();
    VitalsWindowController controller(live.vitals(), live.blame());
    controller.show();
    QWidget& window = *controller.window();
    window.resize(560, 520);
    // The wait ends once there is a machine reading, at least one memory app and no folder
    // measurement running, or after 15 seconds. Each turn handles events for at most 50 ms.
    QDeadlineTimer deadline(15000);
    while ((!live.vitals().machine() || live.blame().memoryApps().empty() ||
            live.vitals().isMeasuringFolders()) &&
           !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    settle();
    shoot(*controller.view(), window, "vitals-live");
    window.hide();
}

} // namespace
} // namespace halvrick::vitalstest
