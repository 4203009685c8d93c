/*
 * Samples the machine's memory, swap, memory pressure and storage through a MachineReadings on a
 * repeating timer. Each sample first tells `onHealth` whether memory could be read; without memory
 * nothing else is reported. Otherwise `onSample` receives a clamped MachineVitals stamped with the
 * wall clock. Storage is read at most once per `storageInterval`, timed on the monotonic clock so
 * wall clock changes do not disturb the cache.
 */
#include "sampling/MachineSampler.h"

#include "sampling/LinuxMachineReadings.h"
#include "sampling/SamplingStall.h"
#include "sampling/SystemTimeSource.h"

#include <QDir>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace halvrick {

// Reads from /proc, with storage for the home folder and the root; the timer ticks on whole
// seconds.
MachineSampler::MachineSampler()
    : MachineSampler(std::make_unique<LinuxMachineReadings>(
                         "/proc", std::vector<std::string>{QDir::homePath().toStdString(), "/"}),
                     std::make_unique<QtRepeatingTimer>(QtRepeatingTimer::Phase::wholeSeconds), wallTimeNow,
                     std::chrono::steady_clock::now) {}

MachineSampler::MachineSampler(std::unique_ptr<MachineReadings> readings,
                               std::unique_ptr<RepeatingTimer> timer, WallClock wallClock,
                               MonotonicClock monotonicClock)
    : readings_(std::move(readings)), timer_(std::move(timer)), wallClock_(std::move(wallClock)),
      monotonicClock_(std::move(monotonicClock)) {}

void MachineSampler::start(double interval) {
    timer_->stop();
    // Samples at once so the first reading does not wait a whole interval; the earlier stop means
    // a repeated start never leaves two timers running.
    sample();
    // The timer is owned here, so it never outlives the sampler it calls.
    timer_->start(interval, [this] { sample(); });
}

void MachineSampler::sample() {
    const SamplingStall stall("vitals");
    const Date date = wallClock_();
    const auto now = monotonicClock_();
    const auto memory = readings_->readMemory();
    if (!memory) {
        if (onHealth) {
            onHealth(false);
        }
        return;
    }
    if (onHealth) {
        onHealth(true);
    }
    // Read whether or not anyone listens, so the cache keeps its timing.
    const auto storage = readStorage(now);
    if (!onSample) {
        return;
    }
    onSample(MachineVitals{.date = date,
                           .memoryTotal = memory->total,
                           .memoryUsed = memory->used,
                           .memoryCached = memory->cached,
                           .swapUsed = readings_->readSwapUsed().value_or(0),
                           .pressure = readPressure(),
                           .storageTotal = storage ? storage->total : 0,
                           .storageFree = storage ? storage->free : 0}
                 .clamped());
}

std::optional<StorageReading> MachineSampler::readStorage(std::chrono::steady_clock::time_point now) {
    // A cached reading is reused while less than `storageInterval` seconds have passed since it
    // was read; from then on a fresh read is tried.
    if (lastStorage_ && lastStorageRead_ &&
        now - *lastStorageRead_ < std::chrono::duration<double>(storageInterval)) {
        return lastStorage_;
    }
    // A failed reading keeps the last good one and leaves its time alone, so the next sample tries again.
    if (const auto fresh = readings_->readStorage()) {
        lastStorage_ = fresh;
        lastStorageRead_ = now;
    }
    return lastStorage_;
}

MemoryPressure MachineSampler::readPressure() {
    const auto level = readings_->readPressureLevel();
    // A pressure level that cannot be read counts as normal.
    return level ? memoryPressureFromLevel(*level) : MemoryPressure::normal;
}

} // namespace halvrick
