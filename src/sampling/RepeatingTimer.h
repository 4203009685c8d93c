#pragma once

#include <QTimer>

#include <functional>

namespace halvrick {

// The samplers' heartbeat, behind an interface so tests fire it by hand.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    // Replaces any running schedule.
    virtual void start(double seconds, std::function<void()> onFire) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// A coarse QTimer on the calling thread's event loop; destroying it ends the schedule.
class QtRepeatingTimer : public RepeatingTimer {
public:
    enum class Phase {
        // From the moment it starts.
        free,
        // A schedule of whole seconds beats on the monotonic clock's whole seconds, where Qt keeps every
        // coarse timer of whole seconds: the samplers then wake the program once, together, not each on
        // its own. The first beat comes at the whole second nearest one interval from the start.
        wholeSeconds,
    };

    explicit QtRepeatingTimer(Phase phase = Phase::free);
    ~QtRepeatingTimer() override;
    void start(double seconds, std::function<void()> onFire) override;
    void stop() override;
    bool isActive() const override;

    // Milliseconds to the first beat of a schedule of `intervalMs` started `sinceSecondMs` after a whole
    // second of the monotonic clock.
    static int firstBeat(int intervalMs, int sinceSecondMs, Phase phase);

private:
    const Phase phase_;
    QTimer timer_;
    int intervalMs_ = 0;
    // True until the first beat of a schedule that starts off the beat.
    bool aligning_ = false;
    std::function<void()> onFire_;
};

} // namespace halvrick
