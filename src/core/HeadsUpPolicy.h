#pragma once

#include "core/AppKey.h"
#include "core/Config.h"
#include "core/Date.h"
#include "core/HeadsUp.h"
#include "core/HeatState.h"
#include "core/ThermalLevel.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace halvrick {

// Decides once per main tick whether a heads-up is due: the machine stayed hot (naming the culprit),
// the thermal level climbed to serious or critical, or the announced heat is over. Notices are
// rate-limited globally, per application and for thermal news. A plain value; time is an argument.
class HeadsUpPolicy {
public:
    explicit HeadsUpPolicy(Config config) : config_(std::move(config)) {}

    const Config& config() const { return config_; }
    // The app model overwrites headsUpEnabled here from the user's setting.
    void setConfig(const Config& config) { config_ = config; }

    // `state` is the displayed heat state and `score` the heat score under it, none while the state is
    // forced. A heat notice names the state on show, never another, with `cpuLoad` (the smoothed load
    // the score is made of) as its figure. It waits while the score is above the state (the state is
    // about to rise) or below it (the state is held after a spent burst). An episode of heat gets one
    // notice per level, each higher than the last: a higher level's score must clear its bound by a
    // margin, unless the displayed state has shown that level for the sustain time.
    // `suppressed`: notices must be held back now (a call, full screen, quiet hours, a break).
    std::optional<HeadsUp> evaluate(HeatState state, std::optional<double> score,
                                    const std::optional<AppKey>& culprit, double cpuLoad,
                                    ThermalLevel thermal, bool suppressed, Date at);

private:
    Config config_;
    std::optional<Date> hotSince_;
    // The displayed state of the last call, and since when it has been at least that high.
    std::optional<HeatState> shown_;
    std::optional<Date> shownSince_;
    std::optional<HeatState> announced_;
    std::optional<Date> lastHeatAnnouncement_;
    // Keyed by AppKey::id; entries are never removed.
    std::map<std::string, Date> lastAnnouncementByApp_;
    std::optional<Date> lastThermalAnnouncement_;
    ThermalLevel lastThermal_ = ThermalLevel::nominal;
};

} // namespace halvrick
