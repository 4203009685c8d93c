/*
 * Feeds each machine reading to the change detector and the vitals store, and publishes the latest
 * reading and the folder lists derived from the ledger. Folder walks run on a worker queue.
 * measureFoldersIfNeeded raises isMeasuringFolders_ and posts the walk, and foldersMeasured books
 * the result, saves, publishes what was denied and clears the flag. While the flag is up, further
 * requests return at once. refreshFolders recomputes the three folder lists from the ledger both
 * before and after a walk. Comparisons, today's sizes and memory peaks are read from the ledger on
 * each call rather than held.
 */
#include "model/VitalsModel.h"

#include "core/Bytes.h"
#include "model/Copy.h"
#include "sampling/FolderSizer.h"
#include "sampling/WorkerQueue.h"

namespace halvrick {

namespace {

// A folder's change counts from here, and so does a change of free storage.
constexpr std::uint64_t minimumFolderDelta = 250'000'000;
constexpr int growthLimit = 4;
constexpr int trendDays = 7;
// 6 * 3600 = 21,600 seconds, the least gap between two unforced measurements.
constexpr double automaticMeasureInterval = 6 * 3600;

// Gives the pressure's name for the log line; a value outside the three cases falls back to
// "normal".
const char* pressureName(MemoryPressure pressure) {
    switch (pressure) {
    case MemoryPressure::normal:
        return "normal";
    case MemoryPressure::warning:
        return "warning";
    case MemoryPressure::critical:
        return "critical";
    }
    return "normal";
}

} // namespace

VitalsModel::VitalsModel(std::int64_t retentionDays, Services services)
    : services_(std::move(services)),
      store_(retentionDays, services_.clocks, services_.dataFolder, services_.ledgerWriter) {}

void VitalsModel::ingest(const MachineVitals& vitals, const std::vector<AppMemory>& memoryApps) {
    // The previous reading is copied before publish replaces machine_, so the interval can still
    // be taken from it.
    const std::optional<MachineVitals> previous = machine_;
    publish(machine_, vitals, &VitalsModel::machineChanged);
    const std::vector<VitalsEventKind> events = detector_.observe(vitals);
    // Seconds since the previous reading: readings at 1000 and 1060 give 60. The first reading
    // gives 0.
    const double interval = previous ? vitals.date - previous->date : 0;
    store_.record(vitals, memoryApps, interval);
    // Each detected event is booked on its own, with the store marked dirty and saveIfDue called
    // after each one.
    for (const VitalsEventKind& kind : events) {
        store_.ledger().recordEvent(kind, vitals.date, services_.random);
        store_.setDirty(true);
        store_.saveIfDue();
        log("VITALS: " + kind.name());
    }
    log("VITALS: " + Bytes::memory(vitals.memoryUsed) + " of " + Bytes::memory(vitals.memoryTotal) + ", " +
        pressureName(vitals.pressure) + ", " + Bytes::storage(vitals.storageFree) + " free");
}

// Recomputes comparisons, growth (at most growthLimit entries over minimumFolderDelta) and
// trendDays of trends for `now`, each through publish with its own change signal.
void VitalsModel::refreshFolders(Date now) {
    const Calendar calendar = services_.clocks.calendar();
    const VitalsLedger& ledger = store_.ledger();
    publish(folderComparisons_, ledger.folderComparisons(now, calendar),
            &VitalsModel::folderComparisonsChanged);
    publish(folderGrowth_, ledger.folderGrowth(now, minimumFolderDelta, growthLimit, calendar),
            &VitalsModel::folderGrowthChanged);
    publish(folderTrends_, ledger.folderTrends(trendDays, now, calendar), &VitalsModel::folderTrendsChanged);
}

// An automatic request before any measurement does nothing, even when forced, so only a manual one
// can start the series. Without force, a last measurement under six hours old also stops it: with
// last = 0, now = 20,000 waits and now = 22,000 runs.
void VitalsModel::measureFoldersIfNeeded(Date now, bool force, bool automatic) {
    if (isMeasuringFolders_) {
        return;
    }
    const std::optional<Date> last = store_.ledger().lastFolderMeasurementDate();
    if (automatic && !last) {
        return;
    }
    if (!force && last && now - *last < automaticMeasureInterval) {
        return;
    }
    // The flag is raised before posting, so a request that arrives during the walk returns at the
    // top.
    publish(isMeasuringFolders_, true, &VitalsModel::isMeasuringFoldersChanged);
    refreshFolders(now);
    // The task holds its own copy of measureFolders, and the result is handed back to
    // foldersMeasured.
    services_.folderWorker->post(
        this, [measure = services_.measureFolders](std::stop_token stop) { return measure(std::move(stop)); },
        [this](FolderSizer::Result result) { foldersMeasured(result); });
}

// Sizes are booked under the time the result arrives, not when the walk started, and saved at once
// rather than when due. The flag is cleared only after the denied and partly-measured sets are
// published, and refreshFolders then includes the new sizes.
void VitalsModel::foldersMeasured(const FolderSizer::Result& result) {
    const Date now = services_.clocks.now();
    store_.ledger().recordFolderSizes(result.sizes, now, services_.clocks.calendar());
    store_.setDirty(true);
    store_.save();
    publish(folderDenied_, result.denied, &VitalsModel::folderDeniedChanged);
    publish(folderAccessDenied_, !result.denied.empty(), &VitalsModel::folderAccessDeniedChanged);
    publish(folderPartlyMeasured_, result.partlyMeasured, &VitalsModel::folderPartlyMeasuredChanged);
    publish(isMeasuringFolders_, false, &VitalsModel::isMeasuringFoldersChanged);
    refreshFolders(now);
}

bool VitalsModel::hasMeasuredFoldersToday() const {
    return !folderSizesToday().empty();
}

// No entry for today gives an empty map, which makes hasMeasuredFoldersToday false.
std::map<std::string, std::uint64_t> VitalsModel::folderSizesToday() const {
    const std::optional<VitalsDay> today =
        store_.ledger().day(services_.clocks.now(), services_.clocks.calendar());
    return today ? today->folderBytes : std::map<std::string, std::uint64_t>();
}

// True only when no folder grew, folders were measured today, earlier sizes exist, and some
// comparison's free storage moved by at least 250,000,000 either way: -300,000,000 counts,
// 200,000,000 does not.
bool VitalsModel::storageMovedElsewhere() const {
    const Date now = services_.clocks.now();
    if (!folderGrowth_.empty() || !hasMeasuredFoldersToday() ||
        !store_.ledger().hasEarlierFolderSizes(now, services_.clocks.calendar())) {
        return false;
    }
    for (const VitalsComparison& comparison : vitalsComparisons(now)) {
        const std::int64_t moved = comparison.change.storageFree;
        // The limit is compared as a signed value so that a drop counts as well as a rise.
        const auto limit = static_cast<std::int64_t>(minimumFolderDelta);
        if (moved >= limit || moved <= -limit) {
            return true;
        }
    }
    return false;
}

std::vector<VitalsComparison> VitalsModel::vitalsComparisons(Date now) const {
    // Every row compares against machine_, so there are none before the first reading.
    if (!machine_) {
        return {};
    }
    const VitalsLedger& ledger = store_.ledger();
    std::vector<VitalsComparison> rows;
    const auto add = [&](const char* id, std::string_view title,
                         const std::optional<VitalsSnapshot>& snapshot) {
        if (snapshot) {
            rows.push_back({id, std::string(title), VitalsChange::between(*snapshot, *machine_)});
        }
    };
    std::optional<VitalsSnapshot> morning = ledger.firstSnapshot(now, services_.clocks.calendar());
    // A first snapshot of the day under 300 seconds old is dropped: first at 08:00:00 and now at
    // 08:03:00 leaves out the morning row.
    if (morning && now - morning->date < 300) {
        morning.reset();
    }
    add("morning", Copy::vitalsSinceMorning, morning);
    // Rows come in the order morning, yesterday, week. The ledger is asked one day (86,400 s) back
    // with 2700 and one week (604,800 s) back with 7200, and each row is added only when a
    // snapshot comes back.
    add("yesterday", Copy::vitalsYesterday, ledger.snapshot(now - 86400, 2700));
    add("week", Copy::vitalsWeekAgo, ledger.snapshot(now - 604800, 7200));
    return rows;
}

std::map<std::string, std::uint64_t> VitalsModel::yesterdayMemoryPeaks() const {
    const Calendar calendar = services_.clocks.calendar();
    // Yesterday is the calendar's day one back from now. A duplicate id among the peaks keeps the
    // last one listed.
    const Date yesterday = calendar.addingDays(-1, services_.clocks.now());
    std::map<std::string, std::uint64_t> peaks;
    for (const AppMemoryPeak& peak : store_.ledger().appPeaks(yesterday, calendar)) {
        peaks[peak.id] = peak.peakBytes;
    }
    return peaks;
}

void VitalsModel::log(const std::string& line) const {
    // With no writer set, nothing is stamped or written.
    if (services_.writeLog) {
        services_.writeLog(SampleLog::stamped(line, services_.clocks.now(), services_.clocks.calendar()));
    }
}

} // namespace halvrick
