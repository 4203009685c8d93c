#include "menubar/TrayIconAnimator.h"

#include <algorithm>
#include <iterator>

namespace halvrick {

namespace {

TrayIconAnimator::Clock::duration framesLong(std::size_t frames) {
    return std::chrono::duration_cast<TrayIconAnimator::Clock::duration>(
        std::chrono::duration<double>(TrayIconAnimator::frameInterval * static_cast<double>(frames)));
}

} // namespace

TrayIconAnimator::TrayIconAnimator(std::unique_ptr<RepeatingTimer> timer,
                                   std::function<Clock::time_point()> clock)
    : timer_(std::move(timer)), clock_(std::move(clock)) {}

void TrayIconAnimator::show(std::vector<QIcon> frames) {
    frames_ = std::move(frames);
    if (frames_.empty()) {
        // Nothing is on show: the next loop's first frame is handed over whatever it is (a new tray's first).
        shownKey_.reset();
    }
    countRuns();
    const Clock::time_point now = clock_();
    restart(0, now, now);
}

void TrayIconAnimator::replaceFrames(std::vector<QIcon> frames) {
    if (frames.size() != frames_.size()) {
        show(std::move(frames));
        return;
    }
    if (playsAhead()) {
        if (std::equal(frames.begin(), frames.end(), frames_.begin(),
                       [](const QIcon& a, const QIcon& b) { return a.cacheKey() == b.cacheKey(); })) {
            return;
        }
        const Clock::time_point now = clock_();
        const auto [since, index] = current(now);
        frames_ = std::move(frames);
        countRuns();
        restart(index, since, now);
        return;
    }
    frames_ = std::move(frames);
    // A redrawn figure keeps the loop's shape, and the wait under way goes on undisturbed.
    if (countRuns()) {
        scheduledRun_ = 0;
        schedule();
    }
    showCurrent();
}

void TrayIconAnimator::advanceFrame() {
    if (frames_.empty()) {
        return;
    }
    const std::size_t step = runs_[frameIndex_] > 0 ? runs_[frameIndex_] : 1;
    const bool wrapped = frameIndex_ + step >= frames_.size();
    frameIndex_ = (frameIndex_ + step) % frames_.size();
    showCurrent();
    // A tray that could not take icons ahead (its window not there yet) is asked again once a loop.
    const Clock::time_point now = clock_();
    if (!wrapped || !playAhead(now, now)) {
        schedule();
    }
}

std::size_t TrayIconAnimator::frameIndex() const {
    return playsAhead() ? current(clock_()).second : frameIndex_;
}

std::size_t TrayIconAnimator::framesHeld() const {
    return frames_.empty() ? 0 : runs_[frameIndex()];
}

bool TrayIconAnimator::countRuns() {
    const std::size_t n = frames_.size();
    counted_.assign(n, 0);
    // Walked backwards twice round the loop, so a run that wraps past the last frame counts whole.
    std::size_t run = 0;
    for (std::size_t k = 2 * n; k-- > 0;) {
        const std::size_t i = k % n;
        const std::size_t next = (i + 1) % n;
        run = frames_[i].cacheKey() == frames_[next].cacheKey() ? run + 1 : 1;
        counted_[i] = run;
    }
    // One icon all round: nothing ever changes.
    if (n > 0 && counted_[0] >= n) {
        counted_.assign(n, 0);
    }
    if (counted_ == runs_) {
        return false;
    }
    runs_.swap(counted_);
    return true;
}

void TrayIconAnimator::schedule() {
    const std::size_t run = framesHeld();
    if (run == 0) {
        timer_->stop();
        scheduledRun_ = 0;
        return;
    }
    // A steady beat (a loop that changes every frame) keeps its timer going.
    if (run != scheduledRun_ || !timer_->isActive()) {
        scheduledRun_ = run;
        timer_->start(frameInterval * static_cast<double>(run), [this] { advanceFrame(); });
    }
}

void TrayIconAnimator::restart(std::size_t index, Clock::time_point since, Clock::time_point now) {
    timer_->stop();
    scheduledRun_ = 0;
    frameIndex_ = index;
    if (playsAhead()) {
        // Told afresh, the tray drops what it holds of the last loop.
        ahead_.clear();
        shownKey_.reset();
    }
    showCurrent();
    if (!playAhead(since, now)) {
        schedule();
    }
}

bool TrayIconAnimator::playAhead(Clock::time_point since, Clock::time_point now) {
    if (!setIconsAhead || framesHeld() == 0) {
        return false;
    }
    ahead_.assign(1, Change{since, frameIndex_});
    if (!handOverMore(now)) {
        ahead_.clear();
        return false;
    }
    return true;
}

bool TrayIconAnimator::handOverMore(Clock::time_point now) {
    const Clock::time_point until =
        now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(aheadSeconds));
    auto [at, index] = ahead_.back();
    std::vector<TimedIcon> icons;
    while (at < until) {
        const std::size_t step = runs_[index];
        // A change already past (a machine that slept, a loop redrawn mid-run) comes now, and the beat
        // goes on from there.
        at = std::max(at + framesLong(step), now);
        index = (index + step) % frames_.size();
        ahead_.emplace_back(at, index);
        icons.push_back(TimedIcon{at, frames_[index]});
    }
    if (!setIconsAhead(icons)) {
        ahead_.resize(ahead_.size() - icons.size());
        return false;
    }
    // Only the change on show and those to come are kept.
    if (const auto next = firstToCome(now); next != ahead_.cbegin()) {
        ahead_.erase(ahead_.cbegin(), std::prev(next));
    }
    const double wait = std::chrono::duration<double>(ahead_.back().first - now).count() - topUpLeadSeconds;
    scheduledRun_ = 0;
    timer_->start(std::max(wait, frameInterval), [this] { topUp(); });
    return true;
}

void TrayIconAnimator::topUp() {
    const Clock::time_point now = clock_();
    if (handOverMore(now)) {
        return;
    }
    // The tray took no more: on frame by frame from the one on show.
    frameIndex_ = current(now).second;
    ahead_.clear();
    shownKey_.reset();
    showCurrent();
    schedule();
}

std::vector<TrayIconAnimator::Change>::const_iterator
TrayIconAnimator::firstToCome(Clock::time_point now) const {
    return std::find_if(ahead_.cbegin(), ahead_.cend(),
                        [now](const Change& change) { return change.first > now; });
}

TrayIconAnimator::Change TrayIconAnimator::current(Clock::time_point now) const {
    const auto next = firstToCome(now);
    return next == ahead_.cbegin() ? ahead_.front() : *std::prev(next);
}

void TrayIconAnimator::showCurrent() {
    if (frames_.empty() || !setIcon) {
        return;
    }
    const QIcon& icon = frames_[frameIndex_];
    if (shownKey_ == icon.cacheKey()) {
        return;
    }
    shownKey_ = icon.cacheKey();
    setIcon(icon);
}

} // namespace halvrick
