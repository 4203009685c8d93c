/*
 * Tests SystemSampler on a fake tick reader, a fake thermal source, two manual timers and a
 * settable clock. The Rig hands all of these to the sampler and records every sample, health
 * report and thermal level it emits. Each tick queues one scripted reading and fires the sampling
 * timer. The expected load is the growth of the first tick counter as a percentage of the growth
 * of the second, measured against the last good reading, with out-of-range cases clamped. The
 * thermal timer polls the source, and levels are expected at start and then only on a change. A
 * final test runs the default readers and timers.
 */
#include "sampling/SystemSampler.h"

#include "SamplingFakes.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <optional>
#include <vector>

namespace halvrick {
namespace {

using fakes::ManualTimer;

using Ticks = HostCPU::Ticks;

class FakeTickReader : public TickReader {
public:
    std::optional<Ticks> readTicks() override {
        // An unscripted read fails the test and then reads as a failed reading.
        if (readings.empty()) {
            ADD_FAILURE() << "no reading scripted";
            return std::nullopt;
        }
        const std::optional<Ticks> next = readings.front();
        readings.pop_front();
        return next;
    }
    std::deque<std::optional<Ticks>> readings;
};

class FakeThermalSource : public ThermalSource {
public:
    std::optional<int> thermalState() override {
        ++reads;
        return raw;
    }
    // None: no sensor.
    std::optional<int> raw = 0;
    // Counts sensor reads, so a test can show the sensor was never touched.
    int reads = 0;
};

struct Sample {
    double load;
    Date at;
    friend bool operator==(const Sample&, const Sample&) = default;
};

// Gives gtest a readable form for Sample in failure messages.
void PrintTo(const Sample& s, std::ostream* os) {
    *os << s.load << "% at " << s.at.timeIntervalSince1970();
}

// A sampler on fakes that records everything it reports.
struct Rig {
    // The sampler takes ownership of these through unique_ptrs, and the Rig keeps raw pointers to
    // script and inspect them. Declaration order creates them before the sampler.
    FakeTickReader* ticks = new FakeTickReader;
    FakeThermalSource* thermal = new FakeThermalSource;
    ManualTimer* timer = new ManualTimer;
    ManualTimer* thermalTimer = new ManualTimer;
    Date now = Date::since1970(1'700'000'000);
    // The clock reads the Rig's now, so a test moves time by assigning to it.
    SystemSampler sampler{std::unique_ptr<TickReader>(ticks), std::unique_ptr<ThermalSource>(thermal),
                          std::unique_ptr<RepeatingTimer>(timer),
                          std::unique_ptr<RepeatingTimer>(thermalTimer), [this] { return now; }};
    std::vector<Sample> samples;
    std::vector<bool> health;
    std::vector<std::optional<ThermalLevel>> levels;

    Rig() {
        sampler.onSample = [this](double load, Date at) { samples.push_back({load, at}); };
        sampler.onHealth = [this](bool healthy) { health.push_back(healthy); };
        sampler.onThermalChange = [this](std::optional<ThermalLevel> level) { levels.push_back(level); };
    }

    void tick(std::optional<Ticks> reading) {
        // Exactly one reading is queued per tick, so the fake never runs dry.
        ticks->readings.push_back(reading);
        timer->fire();
    }
};

TEST(SystemSamplerTest, StartReadsTheBaselineAndReportsOnlyHealth) {
    for (const bool readable : {true, false}) {
        Rig rig;
        // The baseline read at start reports health, true or false, but never a sample.
        rig.ticks->readings.push_back(readable ? std::optional(Ticks{100, 1000}) : std::nullopt);
        rig.sampler.start(1);
        EXPECT_EQ(rig.health, std::vector<bool>{readable});
        EXPECT_TRUE(rig.samples.empty());
        EXPECT_TRUE(rig.timer->isActive());
        EXPECT_EQ(rig.timer->interval, 1);
        EXPECT_TRUE(rig.thermalTimer->isActive());
        // The thermal timer uses its own fixed interval, whatever interval start was given.
        EXPECT_EQ(rig.thermalTimer->interval, SystemSampler::thermalPollInterval);
    }
}

TEST(SystemSamplerTest, EachTickReportsTheLoadSinceThePreviousReading) {
    // Counters this close to the maximum check that the differences (50 of 100 gives 50) come out
    // without overflow.
    constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    const struct {
        const char* what;
        Ticks before;
        Ticks after;
        double load;
    } cases[] = {
        {"half busy", {100, 1000}, {150, 1100}, 50},
        {"user 10, system 5, nice 1, idle 84", {500, 5000}, {516, 5100}, 16},
        {"idle", {100, 1000}, {100, 1100}, 0},
        {"no time passed", {100, 1000}, {100, 1000}, 0},
        {"equal totals", {100, 1000}, {200, 1000}, 0},
        {"busy grew more than the total", {100, 1000}, {400, 1100}, 100},
        {"total went back", {100, 1000}, {150, 900}, 0},
        {"busy went back", {100, 1000}, {90, 1100}, 0},
        {"both went back", {100, 1000}, {50, 900}, 0},
        {"near the top of the counters", {top - 300, top - 200}, {top - 250, top - 100}, 50},
    };
    // Worked cases: +50 of +100 gives 50; +300 of +100 is capped at 100; no growth in the total,
    // or either counter going back, gives 0 rather than a division or a negative.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.ticks->readings.push_back(c.before);
        rig.sampler.start(1);
        // Advancing the clock shows that a sample is stamped with the tick's time, not the
        // start's.
        rig.now = rig.now + 1;
        rig.tick(c.after);
        EXPECT_EQ(rig.samples, (std::vector<Sample>{{c.load, rig.now}}));
        // Health is true for both the baseline and the tick, even in the cases where a counter
        // went back.
        EXPECT_EQ(rig.health, (std::vector<bool>{true, true}));
    }
}

TEST(SystemSamplerTest, AFailedReadingIsSkippedAndTheNextComparesWithTheLastGoodOne) {
    Rig rig;
    rig.ticks->readings.push_back(Ticks{100, 1000});
    rig.sampler.start(1);
    rig.tick(std::nullopt);
    EXPECT_TRUE(rig.samples.empty());
    // Against the baseline 100/1000, the reading gives 60 of 200, so 30.
    rig.tick(Ticks{160, 1200});
    EXPECT_EQ(rig.samples, (std::vector<Sample>{{30, rig.now}}));
    EXPECT_EQ(rig.health, (std::vector<bool>{true, false, true}));
}

TEST(SystemSamplerTest, WithoutABaselineTheFirstGoodReadingBecomesOne) {
    Rig rig;
    rig.ticks->readings.push_back(std::nullopt);
    rig.sampler.start(1);
    // The first good reading only becomes the baseline; the next gives 25 of 100, so 25.
    rig.tick(Ticks{100, 1000});
    EXPECT_TRUE(rig.samples.empty());
    rig.tick(Ticks{125, 1100});
    EXPECT_EQ(rig.samples, (std::vector<Sample>{{25, rig.now}}));
    EXPECT_EQ(rig.health, (std::vector<bool>{false, true, true}));
}

TEST(SystemSamplerTest, ReadingsAdvanceEvenWithNobodyListening) {
    Rig rig;
    rig.sampler.onSample = nullptr;
    rig.sampler.onHealth = nullptr;
    rig.ticks->readings.push_back(Ticks{100, 1000});
    rig.sampler.start(1);
    // With no listeners, this reading still becomes the new baseline, so the next sample is 10 of
    // 100 rather than 1010 of 1100.
    rig.tick(Ticks{1100, 2000});
    rig.sampler.onSample = [&](double load, Date at) { rig.samples.push_back({load, at}); };
    rig.tick(Ticks{1110, 2100});
    EXPECT_EQ(rig.samples, (std::vector<Sample>{{10, rig.now}}));
}

TEST(SystemSamplerTest, StopEndsSamplingAndStartTakesAFreshBaseline) {
    Rig rig;
    rig.ticks->readings.push_back(Ticks{100, 1000});
    rig.sampler.start(1);
    rig.sampler.stop();
    EXPECT_FALSE(rig.timer->isActive());
    EXPECT_FALSE(rig.thermalTimer->isActive());

    rig.ticks->readings.push_back(Ticks{500, 2000});
    // The restart reads a new baseline of 500/2000, so the tick gives 20 of 100.
    rig.sampler.start(2);
    EXPECT_EQ(rig.timer->interval, 2);
    rig.tick(Ticks{520, 2100});
    EXPECT_EQ(rig.samples, (std::vector<Sample>{{20, rig.now}}));
}

TEST(SystemSamplerTest, ThermalLevelIsReportedAtStartAndThenOnlyWhenItChanges) {
    Rig rig;
    rig.ticks->readings.push_back(Ticks{100, 1000});
    rig.thermal->raw = 1;
    rig.sampler.start(1);
    EXPECT_EQ(rig.levels, std::vector<std::optional<ThermalLevel>>{ThermalLevel::fair});

    // From fair at start: 1 repeats, 3 gives critical, 3 repeats, 2 gives serious, and 0 gives
    // nominal.
    for (const int raw : {1, 3, 3, 2, 7, -1, 0}) {
        rig.thermal->raw = raw;
        rig.thermalTimer->fire();
    }
    // 7 and -1 are unknown and read as serious, which it already was.
    EXPECT_EQ(rig.levels,
              (std::vector<std::optional<ThermalLevel>>{ThermalLevel::fair, ThermalLevel::critical,
                                                        ThermalLevel::serious, ThermalLevel::nominal}));
}

// No sensor is its own reading, not nominal: reported at the start, and as a change from nominal and back.
TEST(SystemSamplerTest, NoSensorIsReportedAsNoLevel) {
    Rig rig;
    rig.ticks->readings.push_back(Ticks{100, 1000});
    rig.thermal->raw = std::nullopt;
    rig.sampler.start(1);
    // From none at start: none repeats, 0 gives nominal, 0 repeats, none is reported again, none
    // repeats, and 2 gives serious.
    for (const std::optional<int> raw : {std::optional<int>(), std::optional(0), std::optional(0),
                                         std::optional<int>(), std::optional<int>(), std::optional(2)}) {
        rig.thermal->raw = raw;
        rig.thermalTimer->fire();
    }
    EXPECT_EQ(rig.levels, (std::vector<std::optional<ThermalLevel>>{std::nullopt, ThermalLevel::nominal,
                                                                    std::nullopt, ThermalLevel::serious}));

    // A listener that comes after the start hears the first reading, none included.
    Rig late;
    late.sampler.onThermalChange = nullptr;
    late.ticks->readings.push_back(Ticks{100, 1000});
    late.thermal->raw = std::nullopt;
    late.sampler.start(1);
    late.sampler.onThermalChange = [&](std::optional<ThermalLevel> level) { late.levels.push_back(level); };
    // With no listener at start, nothing was reported there, so this first fire reports none even
    // though the sensor's state is the same; the second fire adds nothing.
    late.thermalTimer->fire();
    late.thermalTimer->fire();
    EXPECT_EQ(late.levels, (std::vector<std::optional<ThermalLevel>>{std::nullopt}));
}

TEST(SystemSamplerTest, UnknownRawThermalStatesCountAsSerious) {
    const struct {
        int raw;
        ThermalLevel level;
    } cases[] = {{0, ThermalLevel::nominal},
                 {1, ThermalLevel::fair},
                 {2, ThermalLevel::serious},
                 {3, ThermalLevel::critical},
                 {4, ThermalLevel::serious},
                 {-1, ThermalLevel::serious},
                 {std::numeric_limits<int>::min(), ThermalLevel::serious}};
    for (const auto& c : cases) {
        // The mapping is checked directly and through the level the sampler reports at start, down
        // to the most negative int.
        EXPECT_EQ(thermalLevelForRawState(c.raw), c.level) << c.raw;
        Rig rig;
        rig.ticks->readings.push_back(Ticks{100, 1000});
        rig.thermal->raw = c.raw;
        rig.sampler.start(1);
        EXPECT_EQ(rig.levels, std::vector<std::optional<ThermalLevel>>{c.level}) << c.raw;
    }
}

TEST(SystemSamplerTest, NobodyListeningForThermalChangesMeansNoSensorReads) {
    Rig rig;
    rig.sampler.onThermalChange = nullptr;
    rig.ticks->readings.push_back(Ticks{100, 1000});
    rig.sampler.start(1);
    rig.thermalTimer->fire();
    // No read happens at start or on the fire while nothing listens.
    EXPECT_EQ(rig.thermal->reads, 0);
}

// The real readers and timers on this machine.
TEST(SystemSamplerTest, RunsOnThisMachine) {
    int argc = 1;
    char name[] = "halvrick_sampling_tests";
    char* argv[] = {name, nullptr};
    std::optional<QCoreApplication> app;
    if (!QCoreApplication::instance()) {
        // A QCoreApplication is created only if none exists yet, with argc and argv that outlive
        // it.
        app.emplace(argc, argv);
    }
    SystemSampler sampler;
    std::vector<bool> health;
    std::vector<std::optional<ThermalLevel>> levels;
    sampler.onHealth = [&](bool healthy) { health.push_back(healthy); };
    sampler.onThermalChange = [&](std::optional<ThermalLevel> level) { levels.push_back(level); };
    sampler.start(1);
    sampler.stop();
    // Stopping before any tick leaves just the health report from the real baseline read, and
    // exactly one thermal report from the start, whatever the level is.
    EXPECT_EQ(health, std::vector<bool>{true});
    EXPECT_EQ(levels.size(), 1u);
}

} // namespace
} // namespace halvrick
