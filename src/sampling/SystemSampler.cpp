/*
 * Derives machine-wide CPU load from how much the busy and total tick counters grew between two
 * timer beats, with start taking the baseline. A second timer polls the thermal source and reports
 * the level only when it differs from the last one reported since start. After every tick read,
 * onHealth is told whether it succeeded. The default constructor gives both timers the
 * whole-seconds phase so their beats coincide.
 */
#include "sampling/SystemSampler.h"

#include "sampling/SamplingStall.h"
#include "sampling/SystemTimeSource.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace halvrick {

namespace {

// Counters only grow; one that went back (iowait may) has done no work since.
std::uint64_t growth(std::uint64_t now, std::uint64_t before) {
    // A counter that went from 100 to 90 gives 0, not a wrapped, huge growth.
    return now > before ? now - before : 0;
}

} // namespace

SystemSampler::SystemSampler()
    : SystemSampler(std::make_unique<ProcTickReader>(), std::make_unique<SysfsThermalSource>(),
                    std::make_unique<QtRepeatingTimer>(QtRepeatingTimer::Phase::wholeSeconds),
                    std::make_unique<QtRepeatingTimer>(QtRepeatingTimer::Phase::wholeSeconds), wallTimeNow) {}

SystemSampler::SystemSampler(std::unique_ptr<TickReader> tickReader,
                             std::unique_ptr<ThermalSource> thermalSource,
                             std::unique_ptr<RepeatingTimer> timer,
                             std::unique_ptr<RepeatingTimer> thermalTimer, std::function<Date()> wallClock)
    : tickReader_(std::move(tickReader)), thermalSource_(std::move(thermalSource)),
      wallClock_(std::move(wallClock)), timer_(std::move(timer)), thermalTimer_(std::move(thermalTimer)) {}

SystemSampler::~SystemSampler() = default;

void SystemSampler::start(double interval) {
    // Stopping first means a restart always begins from a fresh baseline.
    stop();
    // If this read fails, previous_ stays empty and the first successful beat only stores a
    // baseline.
    previous_ = tickReader_->readTicks();
    if (onHealth) {
        onHealth(previous_.has_value());
    }
    timer_->start(interval, [this] { sample(); });
    thermalTimer_->start(thermalPollInterval, [this] { pollThermal(); });
    // Cleared so that the first reading after each start is reported even when it matches the last
    // one.
    thermalReported_ = false;
    reportThermal();
}

void SystemSampler::stop() {
    timer_->stop();
    thermalTimer_->stop();
}

void SystemSampler::sample() {
    const SamplingStall stall("load");
    const std::optional<HostCPU::Ticks> ticks = tickReader_->readTicks();
    if (!ticks) {
        if (onHealth) {
            onHealth(false);
        }
        return;
    }
    if (onHealth) {
        onHealth(true);
    }
    // Example: busy grew by 30 while total grew by 120, which gives a load of 25.
    if (previous_ && onSample) {
        double load = 0;
        const double busy = static_cast<double>(growth(ticks->busy, previous_->busy));
        const double total = static_cast<double>(growth(ticks->total, previous_->total));
        // No growth in total gives a load of 0; the ratio is capped at 1, so the load never
        // exceeds 100.
        if (total > 0) {
            const double ratio = busy / total;
            if (ratio > 0) {
                load = std::min(ratio, 1.0) * 100;
            }
        }
        onSample(load, wallClock_());
    }
    // A failed read leaves the old baseline in place, so the next load spans every beat since it.
    previous_ = ticks;
}

void SystemSampler::pollThermal() {
    // Without a listener, the sensors are not read at all.
    if (!onThermalChange) {
        return;
    }
    const SamplingStall stall("thermal");
    reportThermal();
}

void SystemSampler::reportThermal() {
    if (!onThermalChange) {
        return;
    }
    const std::optional<int> raw = thermalSource_->thermalState();
    const std::optional<ThermalLevel> level =
        raw ? std::optional(thermalLevelForRawState(*raw)) : std::nullopt;
    // None counts as a value, so going from a level to none is reported too.
    if (!thermalReported_ || level != lastThermal_) {
        thermalReported_ = true;
        lastThermal_ = level;
        onThermalChange(level);
    }
}

} // namespace halvrick
