#include "core/HeadsUpPolicy.h"

#include "core/SweatEngine.h"

namespace halvrick {

namespace {

// A time stamp later than `at` means the wall clock was set back: the cooldown counts as over rather
// than silencing notices for as long as the clock was moved.
bool withinCooldown(const std::optional<Date>& last, Date at, double cooldown) {
    if (!last) {
        return false;
    }
    const double elapsed = at - *last;
    return elapsed >= 0 && elapsed < cooldown;
}

} // namespace

std::optional<HeadsUp> HeadsUpPolicy::evaluate(HeatState state, std::optional<double> score,
                                               const std::optional<AppKey>& culprit, double cpuLoad,
                                               ThermalLevel thermal, bool suppressed, Date at) {
    const ThermalLevel previous = lastThermal_;
    lastThermal_ = thermal;
    // A fall keeps the time: the lower level has been shown at least as long.
    if (!shown_ || state > *shown_ || at < *shownSince_) {
        shownSince_ = at;
    }
    shown_ = state;
    if (!config_.headsUpEnabled) {
        return std::nullopt;
    }

    if (thermal >= ThermalLevel::serious && !suppressed && thermal > previous &&
        !withinCooldown(lastThermalAnnouncement_, at, config_.headsUpThermalCooldown)) {
        lastThermalAnnouncement_ = at;
        return HeadsUp::thermal(thermal);
    }

    if (state < config_.headsUpMinimumState) {
        hotSince_.reset();
        if (!announced_) {
            return std::nullopt;
        }
        announced_.reset();
        if (suppressed) {
            return std::nullopt;
        }
        return HeadsUp::cooledDown();
    }

    if (!hotSince_ || at < *hotSince_) {
        hotSince_ = at;
    }
    if (at - *hotSince_ < config_.headsUpSustain || suppressed) {
        return std::nullopt;
    }
    // A forced state, and the meltdown of critical thermal pressure, stand whatever the score says.
    if (score && thermal != ThermalLevel::critical) {
        // Above the face, the state is about to rise (it waits out the engine's upward hold): a notice now
        // would name less than the face shows a moment later. Below it, the face is held after a burst
        // that is spent: naming it would claim heat that is gone, naming less would contradict the face.
        if (SweatEngine::rawState(config_, *score) != state) {
            return std::nullopt;
        }
        // An escalation's score must clear its bound by the margin the engine leaves a state with: a
        // score wandering about a bound is no rise. Once the face has shown the level for the sustain
        // time, the rise is real and a score at its bound names it.
        if (announced_ && at - *shownSince_ < config_.headsUpSustain &&
            SweatEngine::rawState(config_, *score - config_.downwardHysteresis) < state) {
            return std::nullopt;
        }
    }

    if (announced_) {
        // Only an escalation speaks again within an episode, and it skips both cooldowns.
        if (state <= *announced_) {
            return std::nullopt;
        }
    } else {
        if (withinCooldown(lastHeatAnnouncement_, at, config_.headsUpCooldown)) {
            return std::nullopt;
        }
        if (culprit) {
            const auto entry = lastAnnouncementByApp_.find(culprit->id);
            if (entry != lastAnnouncementByApp_.end() &&
                withinCooldown(entry->second, at, config_.headsUpPerAppCooldown)) {
                return std::nullopt;
            }
        }
    }

    announced_ = state;
    lastHeatAnnouncement_ = at;
    if (culprit) {
        lastAnnouncementByApp_.insert_or_assign(culprit->id, at);
    }
    return HeadsUp::heatingUp(state, culprit, cpuLoad);
}

} // namespace halvrick
