/*
 * Builds fake sysfs trees under a temporary directory and checks how SysfsThermalSource turns them
 * into a thermal state from 0 to 3, or into none when nothing gave a reading. Each case writes its
 * entries through TempTree, points a source at the tree's root and reads the state. The expected
 * values encode the rules. Thermal zones are judged against their trip points or, if they have
 * none, against a fixed scale. Processor cooling devices in use count as throttling, CPU hwmon
 * sensors are judged against their max and crit limits, and the highest result wins. Temperatures
 * are in millidegrees Celsius, as sysfs gives them.
 */
#include "sampling/ThermalSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace halvrick {
namespace {

namespace fs = std::filesystem;

// One sysfs file; no content makes a directory in its place, which cannot be read like a file.
struct Entry {
    std::string path;
    std::optional<std::string> content;
};

struct TreeCase {
    const char* what;
    std::vector<Entry> entries;
    // None: no sensor gave a reading.
    std::optional<int> state;
};

class TempTree {
public:
    // mkdtemp needs a pattern that ends in XXXXXX and replaces those characters in place, so the
    // string is built first and its buffer is passed. A null return means no directory was made,
    // so construction throws instead of going on with no root.
    TempTree() {
        std::string pattern = (fs::temp_directory_path() / "halvrick-thermal-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("mkdtemp failed");
        }
        root_ = pattern;
    }
    // The error_code overload keeps a removal failure from throwing out of the destructor; a
    // leftover directory is left behind instead of ending the run.
    ~TempTree() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // Parent directories are made first, so entries can be added in any order. Writing an existing
    // path again replaces its content, which the layout test uses to change readings. Every file
    // ends in a newline, so the reader must accept one after the number.
    void add(const Entry& entry) const {
        const fs::path path = root_ / entry.path;
        if (!entry.content) {
            fs::create_directories(path);
            return;
        }
        fs::create_directories(path.parent_path());
        std::ofstream(path) << *entry.content << '\n';
    }
    std::string root() const { return root_.string(); }

private:
    fs::path root_;
};

const std::string zone0 = "class/thermal/thermal_zone0/";
const std::string zone1 = "class/thermal/thermal_zone1/";
const std::string coretemp = "class/hwmon/hwmon0/";

// Zone limits worked from the cases. With a passive trip at 95000 and a critical one at 105000,
// 45000 is 0, 85000 is 1 (within 10000 of the lowest limit) and 95000 is 2 (passive reached).
// Against a lone critical trip at 105000, 100000 is 3 (within 5000 of it) and 99999 only 1.
// Without trips the scale is 80000, 90000 and 95000 for 1, 2 and 3. A critical trip at -274000 and
// a passive one at 0 count as no limit.
TEST(SysfsThermalSourceTest, EstimatesTheStateFromZonesSensorsAndThrottling) {
    // Cooling devices count only when their type is Processor or the power-clamp one and cur_state
    // is above 0, which gives 2; a Fan never counts, and a processor at rest gives no state. hwmon
    // sensors count only under processor names such as coretemp, k10temp, zenpower or cpu_thermal.
    // For these, 91000 within 10000 of temp1_max is 1, reaching max is 2, and within 5000 of
    // temp1_crit is 3; without limits the zones' fixed scale applies.
    const TreeCase cases[] = {
        {"no sensor at all", {}, std::nullopt},
        {"empty thermal class",
         {{"class/thermal", std::nullopt}, {"class/hwmon", std::nullopt}},
         std::nullopt},
        {"cool zone",
         {{zone0 + "temp", "45000"},
          {zone0 + "trip_point_0_type", "critical"},
          {zone0 + "trip_point_0_temp", "105000"},
          {zone0 + "trip_point_1_type", "passive"},
          {zone0 + "trip_point_1_temp", "95000"}},
         0},
        {"within the fair margin of the lowest limit",
         {{zone0 + "temp", "85000"},
          {zone0 + "trip_point_0_type", "critical"},
          {zone0 + "trip_point_0_temp", "105000"},
          {zone0 + "trip_point_1_type", "passive"},
          {zone0 + "trip_point_1_temp", "95000"}},
         1},
        {"fans on",
         {{zone0 + "temp", "60000"},
          {zone0 + "trip_point_0_type", "active"},
          {zone0 + "trip_point_0_temp", "55000"},
          {zone0 + "trip_point_1_type", "passive"},
          {zone0 + "trip_point_1_temp", "95000"}},
         1},
        {"passive trip crossed",
         {{zone0 + "temp", "95000"},
          {zone0 + "trip_point_0_type", "critical"},
          {zone0 + "trip_point_0_temp", "105000"},
          {zone0 + "trip_point_1_type", "passive"},
          {zone0 + "trip_point_1_temp", "95000"}},
         2},
        {"just outside the critical margin",
         {{zone0 + "temp", "99999"},
          {zone0 + "trip_point_0_type", "critical"},
          {zone0 + "trip_point_0_temp", "105000"}},
         1},
        {"within the critical margin",
         {{zone0 + "temp", "100000"},
          {zone0 + "trip_point_0_type", "critical"},
          {zone0 + "trip_point_0_temp", "105000"}},
         3},
        {"hot trip reached",
         {{zone0 + "temp", "90000"},
          {zone0 + "trip_point_0_type", "hot"},
          {zone0 + "trip_point_0_temp", "90000"},
          {zone0 + "trip_point_1_type", "critical"},
          {zone0 + "trip_point_1_temp", "120000"}},
         3},
        {"disabled trip points are no limits",
         {{zone0 + "temp", "45000"},
          {zone0 + "trip_point_0_type", "critical"},
          {zone0 + "trip_point_0_temp", "-274000"},
          {zone0 + "trip_point_1_type", "passive"},
          {zone0 + "trip_point_1_temp", "0"}},
         0},
        {"zone without trips, below the fixed scale", {{zone0 + "temp", "79999"}}, 0},
        {"zone without trips, fair", {{zone0 + "temp", "80000"}}, 1},
        {"zone without trips, serious", {{zone0 + "temp", "90000"}}, 2},
        {"zone without trips, critical", {{zone0 + "temp", "95000"}}, 3},
        {"unreadable zone is skipped, the others still count",
         {{zone0 + "temp", std::nullopt},
          {zone0 + "trip_point_0_type", "passive"},
          {zone0 + "trip_point_0_temp", "1000"},
          {zone1 + "temp", "96000"},
          {zone1 + "trip_point_0_type", "passive"},
          {zone1 + "trip_point_0_temp", "95000"}},
         2},
        {"garbled zone is skipped", {{zone0 + "temp", "N/A"}}, std::nullopt},
        {"the hottest zone wins",
         {{zone0 + "temp", "40000"},
          {zone0 + "trip_point_0_type", "critical"},
          {zone0 + "trip_point_0_temp", "105000"},
          {zone1 + "temp", "101000"},
          {zone1 + "trip_point_0_type", "critical"},
          {zone1 + "trip_point_0_temp", "105000"}},
         3},
        {"processor throttled",
         {{"class/thermal/cooling_device0/type", "Processor"},
          {"class/thermal/cooling_device0/cur_state", "2"}},
         2},
        {"power clamp injecting idle",
         {{"class/thermal/cooling_device0/type", "intel_powerclamp"},
          {"class/thermal/cooling_device0/cur_state", "10"}},
         2},
        {"processor not throttled",
         {{"class/thermal/cooling_device0/type", "Processor"},
          {"class/thermal/cooling_device0/cur_state", "0"}},
         std::nullopt},
        {"fan running is no throttling",
         {{"class/thermal/cooling_device0/type", "Fan"}, {"class/thermal/cooling_device0/cur_state", "3"}},
         std::nullopt},
        {"cpu sensor near its limits",
         {{coretemp + "name", "coretemp"},
          {coretemp + "temp1_input", "91000"},
          {coretemp + "temp1_max", "100000"},
          {coretemp + "temp1_crit", "110000"}},
         1},
        {"cpu sensor at its max",
         {{coretemp + "name", "coretemp"},
          {coretemp + "temp1_input", "100000"},
          {coretemp + "temp1_max", "100000"},
          {coretemp + "temp1_crit", "110000"}},
         2},
        {"cpu sensor within the critical margin",
         {{coretemp + "name", "k10temp"},
          {coretemp + "temp1_input", "95000"},
          {coretemp + "temp1_crit", "100000"}},
         3},
        {"cool cpu sensor with a critical limit",
         {{coretemp + "name", "k10temp"},
          {coretemp + "temp1_input", "50000"},
          {coretemp + "temp1_crit", "100000"}},
         0},
        {"the hottest core wins",
         {{coretemp + "name", "coretemp"},
          {coretemp + "temp1_input", "50000"},
          {coretemp + "temp1_crit", "105000"},
          {coretemp + "temp2_input", "101000"},
          {coretemp + "temp2_crit", "105000"},
          {coretemp + "temp2_label", "Core 1"}},
         3},
        {"cpu sensor without limits, cool",
         {{coretemp + "name", "zenpower"}, {coretemp + "temp1_input", "60000"}},
         0},
        {"cpu sensor without limits, warm",
         {{coretemp + "name", "zenpower"}, {coretemp + "temp1_input", "85000"}},
         1},
        {"cpu sensor without limits, hot",
         {{coretemp + "name", "cpu_thermal"}, {coretemp + "temp1_input", "90500"}},
         2},
        {"cpu sensor without limits, critical",
         {{coretemp + "name", "cpu_thermal"}, {coretemp + "temp1_input", "96000"}},
         3},
        {"other hardware is not the processor",
         {{coretemp + "name", "nvme"},
          {coretemp + "temp1_input", "96000"},
          {coretemp + "temp1_crit", "90000"}},
         std::nullopt},
        {"sensor without a name", {{coretemp + "temp1_input", "96000"}}, std::nullopt},
    };
    // A fresh tree for each case keeps files from earlier cases out of the reading, and the source
    // is built only after the tree is filled.
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TempTree tree;
        for (const Entry& entry : c.entries) {
            tree.add(entry);
        }
        SysfsThermalSource source(tree.root());
        EXPECT_EQ(source.thermalState(), c.state);
        // Reading twice gives the same answer: nothing is cached or consumed.
        EXPECT_EQ(source.thermalState(), c.state);
    }
}

// These cases separate 0 from none: a sensor that reads cool gives 0, while a processor at rest,
// an unreadable zone or only non-processor hardware gives no state at all.
TEST(SysfsThermalSourceTest, ASensorAtRestReadsNominalAndNoSensorReadsNothing) {
    const TreeCase cases[] = {
        {"no sysfs", {}, std::nullopt},
        {"only other hardware",
         {{"class/thermal", std::nullopt}, {"class/hwmon/hwmon0/name", "acpitz"}},
         std::nullopt},
        {"a processor running free",
         {{"class/thermal/cooling_device0/type", "Processor"},
          {"class/thermal/cooling_device0/cur_state", "0"}},
         std::nullopt},
        {"a zone that cannot be read",
         {{zone0 + "temp", std::nullopt},
          {zone0 + "trip_point_0_type", "passive"},
          {zone0 + "trip_point_0_temp", "95000"}},
         std::nullopt},
        {"a cool zone", {{zone0 + "temp", "45000"}}, 0},
        {"a cool processor", {{coretemp + "name", "coretemp"}, {coretemp + "temp1_input", "50000"}}, 0},
    };
    for (const TreeCase& c : cases) {
        const TempTree tree;
        for (const Entry& entry : c.entries) {
            tree.add(entry);
        }
        SysfsThermalSource source(tree.root());
        EXPECT_EQ(source.thermalState(), c.state) << c.what;
    }
}

TEST(SysfsThermalSourceTest, ReadingsShowAtOnceNewSensorsWithinTheLayoutInterval) {
    const TempTree tree;
    tree.add({zone0 + "temp", "45000"});
    tree.add({zone0 + "trip_point_0_type", "passive"});
    tree.add({zone0 + "trip_point_0_temp", "95000"});
    double now = 50;
    // The clock lambda captures now by reference, so each change to now moves the time the source
    // sees; which zones and devices exist is looked up again only once layoutInterval has passed
    // on this clock.
    SysfsThermalSource source(tree.root(), [&] { return now; });
    EXPECT_EQ(source.thermalState(), 0);

    // Temperatures and limits are read every time.
    tree.add({zone0 + "temp", "96000"});
    EXPECT_EQ(source.thermalState(), 2);
    // Raising the passive trip to 99000 puts 96000 back within the fair margin of the lowest
    // limit, so 2 drops to 1.
    tree.add({zone0 + "trip_point_0_temp", "99000"});
    EXPECT_EQ(source.thermalState(), 1);

    // A processor that starts throttling is seen once the devices are looked at again.
    tree.add({"class/thermal/cooling_device0/type", "Processor"});
    tree.add({"class/thermal/cooling_device0/cur_state", "1"});
    // At layoutInterval - 1 after the last look the new cooling device is still unknown, so the
    // zone's 1 stands; one more second reaches the interval, and the throttling processor raises
    // the result to 2.
    now += SysfsThermalSource::layoutInterval - 1;
    EXPECT_EQ(source.thermalState(), 1);
    now += 1;
    EXPECT_EQ(source.thermalState(), 2);
    // The device is known now, so its state is read fresh on each call: back at 0, the result
    // drops to the zone's 1 at once.
    tree.add({"class/thermal/cooling_device0/cur_state", "0"});
    EXPECT_EQ(source.thermalState(), 1);

    // A clock that went back looks again too.
    tree.add({zone1 + "temp", "96000"});
    // zone1 appears just after a look and stays unseen; once the clock moves back 5 seconds it is
    // found, and its 96000 with no trips reaches 3 on the fixed scale.
    EXPECT_EQ(source.thermalState(), 1);
    now -= 5;
    EXPECT_EQ(source.thermalState(), 3);
}

// Built without a root, the source reads its default tree; only the range of a reading is checked,
// as a machine may have no sensors.
TEST(SysfsThermalSourceTest, ReadsThisMachine) {
    // Whatever sensors this machine has, if any.
    if (const std::optional<int> state = SysfsThermalSource().thermalState()) {
        EXPECT_GE(*state, 0);
        EXPECT_LE(*state, 3);
    }
}

} // namespace
} // namespace halvrick
