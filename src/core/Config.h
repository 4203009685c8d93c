#pragma once

#include "core/HeatState.h"

#include <array>
#include <cstdint>

namespace halvrick {

// Every tuning number of the system. Durations in seconds; scores on the heat scale 0...100.
struct Config {
    double systemSampleInterval = 1;
    double processSampleInterval = 2;
    double machineSampleInterval = 5;
    double scoreSmoothingTimeConstant = 2;
    double thermalBumpFair = 5;
    double thermalBumpSerious = 35;
    double warmThreshold = 25;
    double sweatingThreshold = 50;
    double meltdownThreshold = 75;
    double downwardHysteresis = 5;
    double upwardStateHold = 3;
    double downwardStateHold = 8;
    double blameWindow = 10;
    double blameMinimumShare = 0.1;
    std::int64_t blameTopCount = 3;
    double restInterval = 3600;
    double idleResetThreshold = 300;
    double restRequiredIdle = 120;
    double restMaximumDuration = 300;
    double snoozeDuration = 900;
    double suppressionRecheckInterval = 60;
    double sideEyeCooldown = 20;
    bool heatBreakEnabled = true;
    double heatBreakThreshold = 1200;
    double heatBreakCooldown = 2700;
    bool headsUpEnabled = true;
    HeatState headsUpMinimumState = HeatState::sweating;
    double headsUpSustain = 10;
    double headsUpCooldown = 300;
    double headsUpPerAppCooldown = 1200;
    double headsUpThermalCooldown = 900;
    double headsUpDisplayDuration = 7;
    std::int64_t statsRetentionDays = 400;

    // The rest intervals a user may pick: 30, 45, 60 and 90 minutes.
    static constexpr std::array<double, 4> restIntervalOptions{1800, 2700, 3600, 5400};

    // Seconds between periodic saves of a ledger while it changes.
    static constexpr double ledgerSaveInterval = 60;
    // A failed save waits ledgerSaveInterval before the next try, twice as long after each further failure
    // in a row, never longer than this: a full disk costs a write now and then, not one per tick.
    static constexpr double longestSaveRetry = 300;
    // Days a ledger's prune window may move at once and keep no copy: after a weekend or a holiday of a
    // month or so it moves by the days away. A prune that moves it further (a clock set far ahead, a pause
    // of months) keeps the file as it was beside the ledger.
    static constexpr std::int64_t ordinaryPruneJumpDays = 62;
    // The copies kept that way per ledger; a new one replaces the oldest beyond these.
    static constexpr int keptPrunedCopies = 3;

    static const Config& defaults() {
        static const Config value{};
        return value;
    }

    friend bool operator==(const Config&, const Config&) = default;
};

} // namespace halvrick
