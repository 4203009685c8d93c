#pragma once

#include "core/AppShare.h"
#include "core/Date.h"
#include "core/FolderGrowth.h"
#include "core/MachineVitals.h"
#include "core/VitalsChangeDetector.h"
#include "core/VitalsDay.h"
#include "model/LedgerFile.h"
#include "model/Publisher.h"
#include "model/SampleLog.h"
#include "model/VitalsStore.h"

#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace halvrick {

class SerialWriter;
class WorkerQueue;
namespace FolderSizer {
struct Result;
}

// How the machine's vitals now compare with an earlier moment.
struct VitalsComparison {
    std::string id;
    std::string title;
    VitalsChange change;

    friend bool operator==(const VitalsComparison&, const VitalsComparison&) = default;
};

// The machine's vitals over time: the latest reading, the vitals ledger and its store, the changes
// worth a note, and the user's folders as measured on the folder worker with their growth and trends.
// Made and fed by the app model; main thread only, the folder walk aside; views read the getters and
// redraw on the matching signals.
class VitalsModel : public QObject, public Publisher<VitalsModel> {
    Q_OBJECT

public:
    struct Services {
        LedgerFile::Clocks clocks;
        // Uniform in 0..n-1, for the ledger's event ids.
        std::function<std::size_t(std::size_t n)> random;
        // Runs the folder walks; must outlive the model.
        WorkerQueue* folderWorker = nullptr;
        // Walks the user's folders on the folder worker; ends soon once the token asks it to stop.
        std::function<FolderSizer::Result(std::stop_token stop)> measureFolders;
        // Where the ledger lives; none keeps it in memory only.
        std::optional<QString> dataFolder;
        // Writes the ledger off the main thread; none writes it at once.
        std::shared_ptr<SerialWriter> ledgerWriter;
        // The development log; none logs nothing.
        SampleLog::Writer writeLog;
    };

    VitalsModel(std::int64_t retentionDays, Services services);

    // One machine reading; `memoryApps` are the applications holding the most memory right now.
    void ingest(const MachineVitals& vitals, const std::vector<AppMemory>& memoryApps);

    void refreshFolders(Date now);
    // Automatic measuring starts only once the folders were measured by hand; it then repeats after six
    // hours. One measurement at a time, forced or not.
    void measureFoldersIfNeeded(Date now, bool force, bool automatic);
    bool hasMeasuredFoldersToday() const;
    std::map<std::string, std::uint64_t> folderSizesToday() const;
    // Free storage changed a lot although none of the measured folders did.
    bool storageMovedElsewhere() const;

    std::vector<VitalsComparison> vitalsComparisons(Date now) const;
    std::map<std::string, std::uint64_t> yesterdayMemoryPeaks() const;

    const std::optional<MachineVitals>& machine() const { return machine_; }
    const std::vector<FolderGrowth>& folderGrowth() const { return folderGrowth_; }
    const std::vector<FolderGrowth>& folderComparisons() const { return folderComparisons_; }
    const std::vector<FolderTrend>& folderTrends() const { return folderTrends_; }
    bool isMeasuringFolders() const { return isMeasuringFolders_; }
    bool folderAccessDenied() const { return folderAccessDenied_; }
    const std::set<std::string>& folderDenied() const { return folderDenied_; }
    // Folders of the last measurement whose size leaves out something that could not be measured.
    const std::set<std::string>& folderPartlyMeasured() const { return folderPartlyMeasured_; }

    VitalsStore& store() { return store_; }
    const VitalsStore& store() const { return store_; }

signals:
    void machineChanged();
    void folderGrowthChanged();
    void folderComparisonsChanged();
    void folderTrendsChanged();
    void isMeasuringFoldersChanged();
    void folderAccessDeniedChanged();
    void folderDeniedChanged();
    void folderPartlyMeasuredChanged();

private:
    void foldersMeasured(const FolderSizer::Result& result);
    void log(const std::string& line) const;

    Services services_;
    VitalsStore store_;
    VitalsChangeDetector detector_;
    std::optional<MachineVitals> machine_;
    std::vector<FolderGrowth> folderGrowth_;
    std::vector<FolderGrowth> folderComparisons_;
    std::vector<FolderTrend> folderTrends_;
    bool isMeasuringFolders_ = false;
    bool folderAccessDenied_ = false;
    std::set<std::string> folderDenied_;
    std::set<std::string> folderPartlyMeasured_;
};

} // namespace halvrick
