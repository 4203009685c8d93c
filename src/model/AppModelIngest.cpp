/*
 * Feeds sampler output into the model. Process samples, minus ignored ids, are credited to the
 * stats ledger per app and give the app's own CPU share before going to blame. Machine vitals go
 * to the vitals part and set blame's memory pressure.
 */
#include "core/SweatAccounting.h"
#include "model/AppModel.h"
#include "model/AppServices.h"

namespace halvrick {

void AppModel::ingestProcesses(const ProcessSample& sample) {
    recordApps(sample);
    // The process listings run on our own worker thread, so their cost is already part of
    // ownCPUSeconds; the sampler never delivers an interval of 0.
    publish(ownShare_, sample.ownCPUSeconds / (sample.interval * coreCount_), &AppModel::ownShareChanged);
    blame_.ingest(sample, state_);
}

void AppModel::recordApps(const ProcessSample& sample) {
    const std::set<std::string>& ignored = blame_.ignoredIds();
    std::map<AppKey, double> cpu;
    for (const auto& entry : sample.cpuSeconds) {
        if (!ignored.contains(entry.first.id)) {
            // Both maps are ordered alike, so inserting at the end keeps each insertion cheap.
            cpu.insert(cpu.end(), entry);
        }
    }
    if (cpu.empty()) {
        return;
    }
    const std::map<AppKey, double> sweat =
        SweatAccounting::credit(cpu, sample.interval, engine_.state(), ignored);
    const Calendar calendar = services_->calendar();
    StatsLedger& ledger = stats_->ledger();
    for (const auto& [app, seconds] : cpu) {
        ledger.addCPU(seconds, app, sample.time, calendar);
    }
    for (const auto& [app, seconds] : sweat) {
        ledger.addSweat(seconds, app, sample.time, calendar);
    }
    statsChanged(sample.time);
}

void AppModel::ingestVitals(const MachineVitals& vitals) {
    vitals_->ingest(vitals, blame_.memoryApps());
    blame_.setPressure(vitals.pressure);
}

} // namespace halvrick
