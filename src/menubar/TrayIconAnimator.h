#pragma once

#include "core/PeaAnimation.h"
#include "menubar/TimedIcon.h"
#include "sampling/RepeatingTimer.h"

#include <QIcon>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace halvrick {

// Steps the tray icon through a loop of frames eight times a second. Trays are told about an icon only
// when it differs from the one on show: a StatusNotifierItem tray sends every icon over D-Bus, and many
// frames of a loop are the same icon object. A run of such frames is one wait, not a wake-up per frame:
// the warm pea rests for most of its loop. A tray that can show icons at their times is handed the loop's
// changes for the next seconds at once, and the animator wakes only to hand over more. Main thread only.
class TrayIconAnimator {
public:
    using Clock = TimedIcon::Clock;

    static constexpr double frameInterval = 1 / PeaAnimation::menuBarFramesPerSecond;
    // How far ahead a tray is handed the loop, and how long before that runs out it is handed more.
    static constexpr double aheadSeconds = 6;
    static constexpr double topUpLeadSeconds = 1;

    explicit TrayIconAnimator(std::unique_ptr<RepeatingTimer> timer,
                              std::function<Clock::time_point()> clock = Clock::now);

    // Hands the icon to the tray, to show now.
    std::function<void(const QIcon& icon)> setIcon;
    // Hands the tray icons to show at their times after those handed before; false when it cannot.
    std::function<bool(const std::vector<TimedIcon>& icons)> setIconsAhead;

    // Starts a new loop at its first frame; the timer runs only while the loop holds two different icons. A
    // loop of no frames stops and forgets the icon on show.
    void show(std::vector<QIcon> frames);
    // The same loop redrawn (a new CPU figure): keeps the position and shows the redrawn current frame.
    // A loop of another length starts over.
    void replaceFrames(std::vector<QIcon> frames);
    // The timer's step: on to the next frame that differs from the one on show. Also callable by hand.
    void advanceFrame();

    const std::vector<QIcon>& frames() const { return frames_; }
    // The frame on show.
    std::size_t frameIndex() const;
    bool isAnimating() const { return timer_->isActive(); }
    // Frames from the one on show to the next that differs, which the timer waits for in one go.
    std::size_t framesHeld() const;
    // True while the tray holds the loop's next changes.
    bool playsAhead() const { return !ahead_.empty(); }

private:
    // A frame handed to the tray ahead, and when it comes on show.
    using Change = std::pair<Clock::time_point, std::size_t>;

    void showCurrent();
    // Recounts the runs of the same icon; false when they are as they were.
    bool countRuns();
    void schedule();
    // Shows frame `index`, which came up at `since`, and plays on from there.
    void restart(std::size_t index, Clock::time_point since, Clock::time_point now);
    // Hands the tray the changes after the one on show, which came up at `since`; false when it cannot.
    bool playAhead(Clock::time_point since, Clock::time_point now);
    // Hands the tray the changes up to aheadSeconds from `now`, after the last it has.
    bool handOverMore(Clock::time_point now);
    void topUp();
    // The change on show at `now`, and the first of those the tray holds that is still to come.
    Change current(Clock::time_point now) const;
    std::vector<Change>::const_iterator firstToCome(Clock::time_point now) const;

    std::unique_ptr<RepeatingTimer> timer_;
    std::function<Clock::time_point()> clock_;
    // From the change on show: those the tray holds, in order.
    std::vector<Change> ahead_;
    std::vector<QIcon> frames_;
    // For each frame, how many frames its icon stays on show from there (0 in a loop of one icon).
    std::vector<std::size_t> runs_;
    std::vector<std::size_t> counted_;
    std::size_t frameIndex_ = 0;
    std::size_t scheduledRun_ = 0;
    std::optional<std::int64_t> shownKey_;
};

} // namespace halvrick
