/*
 * Lists through the runner on a worker queue, once at start and again on every timer beat, and
 * measures the CPU time the worker thread spent on that listing. The completion callback clears
 * isRunning_ and passes the result to onResult while the sampler is still started. isRunning_
 * keeps at most one listing in flight, so beats that arrive during one are dropped rather than
 * queued.
 */
#include "sampling/SystemBreakdownSampler.h"

#include "sampling/SystemTimeSource.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <time.h>

namespace halvrick {

SystemBreakdownSampler::SystemBreakdownSampler(WorkerQueue& queue, std::shared_ptr<ListingRunner> runner,
                                               std::unique_ptr<RepeatingTimer> timer,
                                               std::function<Date()> now,
                                               std::function<double()> threadCPUSeconds)
    : queue_(queue), runner_(std::move(runner)), timer_(std::move(timer)), now_(std::move(now)),
      threadCPUSeconds_(std::move(threadCPUSeconds)) {}

void SystemBreakdownSampler::start(double interval) {
    // A second start keeps the running schedule and its interval; changing the interval needs stop
    // first.
    if (started_) {
        return;
    }
    started_ = true;
    startListing();
    timer_->start(interval, [this] { startListing(); });
}

void SystemBreakdownSampler::stop() {
    timer_->stop();
    started_ = false;
}

void SystemBreakdownSampler::startListing() {
    if (isRunning_) {
        return;
    }
    isRunning_ = true;
    // The job holds its own copies: it touches nothing of the sampler.
    auto job = [runner = runner_, now = now_,
                threadCPUSeconds = threadCPUSeconds_]() -> std::optional<Result> {
        const double before = threadCPUSeconds();
        auto rows = runner->list();
        if (!rows) {
            return std::nullopt;
        }
        const Date time = now();
        const double after = threadCPUSeconds();
        // Clamped at zero: a failed CPU clock read gives 0, so after minus before could be
        // negative.
        return Result{std::move(*rows), time, std::max(0.0, after - before)};
    };
    queue_.post(&context_, std::move(job), [this](std::optional<Result> result) {
        isRunning_ = false;
        // A failed listing still clears isRunning_, so the next beat can try again; results that
        // land after stop are dropped.
        if (result && started_ && onResult) {
            onResult(*result);
        }
    });
}

Date SystemBreakdownSampler::steadyNow() {
    using namespace std::chrono;
    // Both anchors are taken on the first call only, so later dates advance with the steady clock
    // from that wall time and ignore wall clock changes.
    static const auto anchor = steady_clock::now();
    static const double anchorWall = wallTimeNow().timeIntervalSince1970();
    return Date::since1970(anchorWall + duration<double>(steady_clock::now() - anchor).count());
}

double SystemBreakdownSampler::currentThreadCPUSeconds() {
    timespec ts{};
    // A failed read counts as 0 seconds.
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) {
        return 0;
    }
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

} // namespace halvrick
