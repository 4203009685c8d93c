/*
 * Estimates a thermal level from 0 to 3 out of sysfs. lookUpLayout finds the thermal zones with
 * their trip points, the processor cooling devices and the CPU hwmon sensors with their crit and
 * max limits, and keeps their files. thermalState looks the layout up again at most once per
 * layoutInterval. It then reads every temperature and limit, levels each sensor with sensorLevel
 * and keeps the highest result. Any throttling device whose state is above zero raises the result
 * to serious. With nothing read, the result is none.
 */
#include "sampling/ThermalSource.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace halvrick {

namespace fs = std::filesystem;

ThermalLevel thermalLevelForRawState(int raw) {
    // A raw state that thermalLevelFromRaw cannot map becomes serious.
    return thermalLevelFromRaw(raw).value_or(ThermalLevel::serious);
}

namespace {

// The raw scale that thermalState returns.
constexpr int nominal = 0;
constexpr int fair = 1;
constexpr int serious = 2;
constexpr int critical = 3;

// A sysfs value is one short line.
std::string firstLine(std::string_view text) {
    // Cuts at the first newline, then strips trailing spaces, tabs and carriage returns:
    // "45000\r\n" gives "45000".
    std::string line(text.substr(0, text.find('\n')));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

std::optional<std::string> readLine(KeptFile& file) {
    char buffer[128];
    // A failed read or one that gives no bytes is none; at most 128 bytes are looked at.
    const auto text = file.read(buffer, sizeof buffer);
    if (!text || text->empty()) {
        return std::nullopt;
    }
    return firstLine(*text);
}

std::optional<std::string> readLine(const fs::path& path) {
    KeptFile file(path.string());
    return readLine(file);
}

std::optional<long long> readNumber(KeptFile& file) {
    const std::optional<std::string> text = readLine(file);
    if (!text || text->empty()) {
        return std::nullopt;
    }
    long long value = 0;
    const char* end = text->data() + text->size();
    // The whole line must be a number: "45000" and "-5" parse, while "45000C" is none.
    const auto [next, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc{} || next != end) {
        return std::nullopt;
    }
    return value;
}

// Sorted so that the sensors are always read in the same order.
std::vector<fs::path> entriesStartingWith(const fs::path& dir, std::string_view prefix) {
    std::vector<fs::path> found;
    std::error_code ec;
    // Any error ends the walk quietly, so a missing directory gives an empty list.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().starts_with(prefix)) {
            found.push_back(it->path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

struct LimitValue {
    long long temperature;
    int level;
    long long margin;
};

int absoluteLevel(long long temperature) {
    if (temperature >= SysfsThermalSource::absoluteCritical) {
        return critical;
    }
    if (temperature >= SysfsThermalSource::absoluteSerious) {
        return serious;
    }
    if (temperature >= SysfsThermalSource::absoluteFair) {
        return fair;
    }
    return nominal;
}

int sensorLevel(long long temperature, const std::vector<LimitValue>& limits) {
    std::optional<long long> lowestSerious;
    int level = nominal;
    for (const LimitValue& limit : limits) {
        // The margin brings a limit forward: a critical limit of 100000 with a margin of 5000 is
        // reached at 95000.
        if (temperature >= limit.temperature - limit.margin) {
            level = std::max(level, limit.level);
        }
        // Tracks the lowest limit of serious or critical level.
        if (limit.level >= serious) {
            lowestSerious = std::min(lowestSerious.value_or(limit.temperature), limit.temperature);
        }
    }
    if (!lowestSerious) {
        // Without a serious or critical limit, the fixed temperatures apply as well: 91000 gives
        // serious.
        return std::max(level, absoluteLevel(temperature));
    }
    // With a passive limit of 90000, a reading of 81000 counts as fair and 79000 stays nominal.
    if (temperature >= *lowestSerious - SysfsThermalSource::fairMargin) {
        level = std::max(level, fair);
    }
    return level;
}

bool isThere(const fs::path& path) {
    std::error_code ec;
    // An error reading the path counts as absent.
    return fs::exists(path, ec);
}

} // namespace

SysfsThermalSource::SysfsThermalSource(std::string sysRoot, MonotonicClock monotonicClock)
    : sysRoot_(std::move(sysRoot)), monotonicClock_(std::move(monotonicClock)) {}

void SysfsThermalSource::lookUpLayout() {
    // Cleared so that each lookup replaces the layout instead of adding to it.
    zones_.clear();
    cpuSensors_.clear();
    throttles_.clear();
    const fs::path thermal = fs::path(sysRoot_) / "class" / "thermal";
    for (const fs::path& zone : entriesStartingWith(thermal, "thermal_zone")) {
        Sensor sensor{KeptFile((zone / "temp").string()), {}};
        // Trip points are taken in order from 0 up to the first missing _type file; any after a
        // gap are never seen.
        for (int k = 0;; ++k) {
            const std::string prefix = "trip_point_" + std::to_string(k);
            const fs::path typePath = zone / (prefix + "_type");
            if (!isThere(typePath)) {
                break;
            }
            const std::optional<std::string> type = readLine(typePath);
            KeptFile temperature((zone / (prefix + "_temp")).string());
            // Types not listed here are skipped; hot counts as critical, but with no margin.
            if (type == "critical") {
                sensor.limits.push_back({std::move(temperature), critical, criticalMargin});
            } else if (type == "hot") {
                sensor.limits.push_back({std::move(temperature), critical, 0});
            } else if (type == "passive") {
                sensor.limits.push_back({std::move(temperature), serious, 0});
            } else if (type == "active") {
                sensor.limits.push_back({std::move(temperature), fair, 0});
            }
        }
        zones_.push_back(std::move(sensor));
    }
    for (const fs::path& device : entriesStartingWith(thermal, "cooling_device")) {
        const std::optional<std::string> type = readLine(device / "type");
        // The type line must equal a listed type exactly.
        if (type && std::find(throttlingDeviceTypes.begin(), throttlingDeviceTypes.end(), *type) !=
                        throttlingDeviceTypes.end()) {
            throttles_.emplace_back((device / "cur_state").string());
        }
    }
    for (const fs::path& hwmon : entriesStartingWith(fs::path(sysRoot_) / "class" / "hwmon", "hwmon")) {
        const std::optional<std::string> name = readLine(hwmon / "name");
        // Only the listed processor drivers are used; other hwmon devices are skipped.
        if (!name || std::find(cpuSensorNames.begin(), cpuSensorNames.end(), *name) == cpuSensorNames.end()) {
            continue;
        }
        for (const fs::path& input : entriesStartingWith(hwmon, "temp")) {
            const std::string file = input.filename().string();
            constexpr std::string_view suffix = "_input";
            // Only tempN_input files are sensors; tempN_crit and tempN_max serve as limits below.
            if (!file.ends_with(suffix)) {
                continue;
            }
            const std::string sensorName = file.substr(0, file.size() - suffix.size());
            Sensor sensor{KeptFile(input.string()), {}};
            if (const fs::path crit = hwmon / (sensorName + "_crit"); isThere(crit)) {
                sensor.limits.push_back({KeptFile(crit.string()), critical, criticalMargin});
            }
            if (const fs::path max = hwmon / (sensorName + "_max"); isThere(max)) {
                sensor.limits.push_back({KeptFile(max.string()), serious, 0});
            }
            cpuSensors_.push_back(std::move(sensor));
        }
    }
}

std::optional<int> SysfsThermalSource::thermalState() {
    const double now = monotonicClock_();
    // Written so that a clock that went back also looks again.
    if (!layoutTime_ || !(now - *layoutTime_ >= 0 && now - *layoutTime_ < layoutInterval)) {
        lookUpLayout();
        layoutTime_ = now;
    }
    std::optional<int> level;
    std::vector<LimitValue> limits;
    for (std::vector<Sensor>* sensors : {&zones_, &cpuSensors_}) {
        for (Sensor& sensor : *sensors) {
            // A zone whose device is down cannot be read; it says nothing about the machine.
            const std::optional<long long> temperature = readNumber(sensor.temperature);
            // An unreadable sensor neither raises the level nor makes the result a reading.
            if (!temperature) {
                continue;
            }
            limits.clear();
            for (Limit& limit : sensor.limits) {
                // Firmware marks unused trip points and limits with zero or negative temperatures.
                if (const auto value = readNumber(limit.temperature); value && *value > 0) {
                    limits.push_back({*value, limit.level, limit.margin});
                }
            }
            // Any readable sensor makes the result a level, at least nominal; a sensor whose
            // limits all read zero falls back to the fixed temperatures.
            level = std::max(level.value_or(nominal), sensorLevel(*temperature, limits));
        }
    }
    for (KeptFile& state : throttles_) {
        // A processor slowed down for heat is a reading; one running free says nothing of its temperature.
        if (const auto value = readNumber(state); value && *value > 0) {
            level = std::max(level.value_or(nominal), serious);
        }
    }
    // None only when no temperature was read and no device throttles.
    return level;
}

} // namespace halvrick
