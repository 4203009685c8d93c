/*
 * Fires a callback through a QTimer at a fixed interval. With the wholeSeconds phase and an
 * interval of whole seconds, start first arms one precise single shot that lands on a whole second
 * of the steady clock. The timeout handler then switches the timer to a repeating coarse timer at
 * the plain interval. aligning_ carries that hand-over from start to the handler.
 */
#include "sampling/RepeatingTimer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace halvrick {

QtRepeatingTimer::QtRepeatingTimer(Phase phase) : phase_(phase) {
    timer_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        // Only the first beat of an aligned schedule gets here; later beats then run one interval
        // apart from this whole second.
        if (aligning_) {
            aligning_ = false;
            timer_.setSingleShot(false);
            timer_.setTimerType(Qt::CoarseTimer);
            timer_.start(intervalMs_);
        }
        if (onFire_) {
            onFire_();
        }
    });
}

QtRepeatingTimer::~QtRepeatingTimer() { timer_.stop(); }

int QtRepeatingTimer::firstBeat(int intervalMs, int sinceSecondMs, Phase phase) {
    if (phase == Phase::free || intervalMs % 1000 != 0) {
        return intervalMs;
    }
    // Folds any offset, even a negative one, into 0 to 999: -200 becomes 800.
    const int since = ((sinceSecondMs % 1000) + 1000) % 1000;
    // Picks the nearer whole second. For an interval of 2000, a start 300 ms past the second gives
    // 1700 and a start 700 ms past gives 2300.
    return since < 500 ? intervalMs - since : intervalMs + (1000 - since);
}

void QtRepeatingTimer::start(double seconds, std::function<void()> onFire) {
    onFire_ = std::move(onFire);
    // Non-finite or non-positive seconds fall back to 1000 ms; the cap of one day keeps the int
    // cast in range.
    const double ms = std::isfinite(seconds) && seconds > 0 ? std::round(seconds * 1000) : 1000;
    intervalMs_ = static_cast<int>(std::min(ms, 86'400'000.0));
    const auto sinceSecond = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count() %
                             1000;
    const int first = firstBeat(intervalMs_, static_cast<int>(sinceSecond), phase_);
    aligning_ = first != intervalMs_;
    // Precise, or Qt's rounding would move the beat off the whole second again.
    timer_.setTimerType(aligning_ ? Qt::PreciseTimer : Qt::CoarseTimer);
    timer_.setSingleShot(aligning_);
    timer_.start(first);
}

void QtRepeatingTimer::stop() { timer_.stop(); }

bool QtRepeatingTimer::isActive() const { return timer_.isActive(); }

} // namespace halvrick
