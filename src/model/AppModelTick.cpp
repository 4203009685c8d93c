#include "model/AppModel.h"
#include "model/AppServices.h"
#include "model/Copy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace halvrick {

namespace {

// Ticks further apart than this span a sleep, a stall or a clock jump and book nothing.
constexpr double maximumTickGap = 10;

std::string wholeSeconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

bool isWorking(RestPhase phase) {
    return phase == RestPhase::active || phase == RestPhase::prompting || phase == RestPhase::snoozed;
}

} // namespace

void AppModel::ingestLoad(double load, Date at) {
    // The idle time is read further down: the X server answers meanwhile instead of being waited for.
    presence_->askAhead();
    publish(cpuLoad_, load, &AppModel::cpuLoadChanged);
    engine_.ingest(load, at);
    publish(score_, engine_.score(), &AppModel::scoreChanged);
    publishState();

    recordTime(at);

    const std::optional<SuppressionReason> reason = presence_->suppression();
    const bool suppressed = rest_->restPhase() == RestPhase::resting || reason || rest_->coolDown();
    const HeatState effective = engine_.displayedState();

    rest_->checkHeatBreak(effective, suppressed, at);

    if (isPopoverOpen_) {
        if (std::optional<std::string> note = suppressionNoteFor(reason); note != suppressionNote_) {
            publish(suppressionNote_, std::move(note), &AppModel::suppressionNoteChanged);
        }
    }

    const std::optional<AppShare>& blamed = blame_.culprit();
    const std::optional<AppKey> culprit = blamed ? std::optional(blamed->app) : std::nullopt;
    // The figure is the smoothed load the score is made of: this tick's load alone may already have
    // fallen while the heat it is named for is still real.
    const std::optional<double> heatScore =
        engine_.forcedState() ? std::nullopt : std::optional(engine_.score());
    const double heatLoad = engine_.smoothedLoad().value_or(load);
    if (const auto h = headsUp_.evaluate(effective, heatScore, culprit, heatLoad, thermal_, suppressed, at)) {
        announce(Copy::headsUp(*h, settings_.personality()), std::nullopt, std::nullopt);
    }

    rest_->tick();

    const bool present = isPresent();
    if (const bool dozing = !present && rest_->restPhase() == RestPhase::idle; dozing != isDozing_) {
        publish(isDozing_, dozing, &AppModel::isDozingChanged);
        refreshMenuFace();
    }

    reminders_->queueDue(at, present, suppressed);
    habits_->check(at);

    updateDebugReadout(at);
}

bool AppModel::isPresent() {
    return !presence_->isAway() && presence_->secondsSinceLastInput() < config_.idleResetThreshold;
}

void AppModel::recordTime(Date now) {
    if (!lastLoadSample_) {
        lastLoadSample_ = now;
        return;
    }
    const double dt = now - *lastLoadSample_;
    lastLoadSample_ = now;
    if (!(dt > 0 && dt < maximumTickGap)) {
        return;
    }
    // Booked by the engine's own state: a state forced from the debug menu is not history.
    const HeatState heat = engine_.state();
    const bool hot = heat >= HeatState::sweating;
    const bool active = isWorking(rest_->restPhase());
    if (!hot && !active) {
        return;
    }
    const Calendar calendar = services_->calendar();
    if (hot) {
        stats_->ledger().addHeat(dt, heat, now, calendar);
    }
    if (active) {
        stats_->ledger().addActive(dt, now, calendar);
    }
    statsChanged(now);
}

void AppModel::updateDebugReadout(Date now) {
    std::string line = "raw " + Copy::rounded(cpuLoad_) + "% · score " + Copy::rounded(score_) + " · " +
                       std::string(title(engine_.state()));
    if (const auto pending = engine_.pendingState(); pending && engine_.pendingSince()) {
        const double hold = engine_.hold(*pending > engine_.state());
        const double remaining = std::ceil(std::max(0.0, hold - (now - *engine_.pendingSince())));
        line += " → " + std::string(title(*pending)) + " in " + wholeSeconds(remaining) + " s";
    }
    if (const std::vector<AppShare>& top = blame_.topApps(); !top.empty()) {
        line += " · top " + top.front().app.displayName + " " + Copy::percent(top.front().share);
    }
    const RestCoach& coach = rest_->coach();
    // Saturated: HALVRICK_REST_MINUTES may hold more minutes than an integer does.
    line += std::string(" · rest ") + std::string(toString(rest_->restPhase())) + " " +
            Copy::rounded(std::floor(coach.activeElapsed() / 60)) + "/" +
            Copy::rounded(std::floor(coach.config().restInterval / 60)) + " min";
    log(line, now);
    publish(debugReadout_, std::move(line), &AppModel::debugReadoutChanged);
}

void AppModel::refreshLine() {
    if (samplingFailed_) {
        publish(line_, std::string(Copy::samplingFailed), &AppModel::lineChanged);
        return;
    }
    publish(line_, Copy::heatLine(state_, settings_.personality(), line_, services_->random),
            &AppModel::lineChanged);
}

std::optional<std::string> AppModel::suppressionNoteFor(std::optional<SuppressionReason> reason) {
    return reason ? std::optional(Copy::suppressionNote(*reason)) : std::nullopt;
}

} // namespace halvrick
