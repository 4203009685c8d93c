/*
 * Checks how LaunchOptions::parse turns an argument list and an environment map into an export
 * kind, an export folder, a forced platform and a test heads-up flag, and how processEnvironment
 * snapshots this process's variables. Two parameterised suites drive the switch and platform rules
 * from tables of named cases. Each case's name labels both the generated test and its failure
 * output.
 */
#include "model/LaunchOptions.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>

namespace halvrick {
namespace {

using Export = LaunchOptions::Export;
using Environment = LaunchOptions::Environment;

// One command line and the export kind and folder it must yield; an empty folder means the default
// is used.
struct SwitchCase {
    std::string name;
    std::vector<std::string> arguments;
    Export exportKind;
    std::optional<std::string> folder;
};

// Prints only the case name, so a failure names the case instead of dumping the struct.
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class LaunchOptionsSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(LaunchOptionsSwitchTest, ReadsTheExportSwitch) {
    const SwitchCase& c = GetParam();
    // A display is always given, so only the export fields are under test here.
    const LaunchOptions options = LaunchOptions::parse(c.arguments, {{"DISPLAY", ":0"}});
    EXPECT_EQ(options.exportKind, c.exportKind);
    EXPECT_EQ(options.exportFolder, c.folder);
    // Only a start that exports nothing takes the instance lock.
    EXPECT_EQ(options.takesInstanceLock(), c.exportKind == Export::none);
}

// The folder is the argument right after the switch, taken as written, unless it starts with a
// dash. Giving both switches yields none, the program name is searched like any other argument,
// and only exact spellings count.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, LaunchOptionsSwitchTest,
    ::testing::Values(
        SwitchCase{"NoArguments", {"halvrick"}, Export::none, {}},
        SwitchCase{"EmptyArgumentList", {}, Export::none, {}},
        SwitchCase{"UnrelatedArguments", {"halvrick", "--verbose", "/tmp/art"}, Export::none, {}},
        SwitchCase{"ArtworkLastUsesTheDefaultFolder", {"halvrick", "--export-artwork"}, Export::artwork, {}},
        SwitchCase{
            "ArtworkWithAFolder", {"halvrick", "--export-artwork", "/tmp/art"}, Export::artwork, "/tmp/art"},
        SwitchCase{"ArtworkFolderTakenAsItIs",
                   {"halvrick", "--export-artwork", "my art/../x"},
                   Export::artwork,
                   "my art/../x"},
        SwitchCase{"OnlyTheArgumentRightAfterIsTheFolder",
                   {"halvrick", "--export-artwork", "a", "b"},
                   Export::artwork,
                   "a"},
        // An option is never taken for a folder; "./-art" names a folder that begins with a dash.
        SwitchCase{
            "AnOptionIsNeverTheFolder", {"halvrick", "--export-artwork", "--verbose"}, Export::artwork, {}},
        SwitchCase{"ASingleDashOptionIsNeverTheFolder",
                   {"halvrick", "--export-web-assets", "-platform", "xcb"},
                   Export::webAssets,
                   {}},
        SwitchCase{"ADashedFolderWrittenAsAPath",
                   {"halvrick", "--export-artwork", "./-art"},
                   Export::artwork,
                   "./-art"},
        SwitchCase{"WebAssetsLast", {"halvrick", "--export-web-assets"}, Export::webAssets, {}},
        SwitchCase{"WebAssetsWithAFolder",
                   {"halvrick", "--export-web-assets", "Landing/assets"},
                   Export::webAssets,
                   "Landing/assets"},
        // Both switches export nothing: the start is a misuse, whatever their order.
        SwitchCase{"BothSwitchesWithFolders",
                   {"halvrick", "--export-web-assets", "web", "--export-artwork", "art"},
                   Export::none,
                   {}},
        SwitchCase{"ArtworkFollowedByTheOtherSwitch",
                   {"halvrick", "--export-artwork", "--export-web-assets"},
                   Export::none,
                   {}},
        SwitchCase{"TheProgramNameIsSearchedToo", {"--export-artwork", "out"}, Export::artwork, "out"},
        SwitchCase{"OnlyExactMatchesCount",
                   {"halvrick", "--export-artwork=out", "--Export-Artwork", "-export-artwork"},
                   Export::none,
                   {}}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return info.param.name; });

// One environment, whether the start exports, and the platform parse must force, or none.
struct PlatformCase {
    std::string name;
    bool exporting;
    Environment environment;
    std::optional<std::string> platform;
};

void PrintTo(const PlatformCase& c, std::ostream* os) {
    *os << c.name;
}

class LaunchOptionsPlatformTest : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(LaunchOptionsPlatformTest, ChoosesThePlatform) {
    const PlatformCase& c = GetParam();
    // The list starts with the program name; exporting adds the web-assets switch with no folder.
    std::vector<std::string> arguments{"halvrick"};
    if (c.exporting) {
        arguments.push_back("--export-web-assets");
    }
    EXPECT_EQ(LaunchOptions::parse(arguments, c.environment).platform, c.platform);
}

// From the cases: xcb is forced when a non-empty DISPLAY meets Wayland, shown by the socket or the
// session type, and QT_QPA_PLATFORM is unset or empty. Offscreen is forced only for an export with
// no non-empty display and no chosen platform. Otherwise nothing is forced.
INSTANTIATE_TEST_SUITE_P(
    Environments, LaunchOptionsPlatformTest,
    ::testing::Values(
        PlatformCase{"X11Session", false, {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, {}},
        PlatformCase{"WaylandWithXwayland",
                     false,
                     {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}},
                     "xcb"},
        PlatformCase{
            "WaylandBySessionTypeOnly", false, {{"DISPLAY", ":1"}, {"XDG_SESSION_TYPE", "wayland"}}, "xcb"},
        PlatformCase{
            "WaylandBySocketOnly", false, {{"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "wayland-1"}}, "xcb"},
        PlatformCase{"WaylandWithoutX11", false, {{"WAYLAND_DISPLAY", "wayland-0"}}, {}},
        PlatformCase{
            "WaylandWithAnEmptyDisplay", false, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-0"}}, {}},
        PlatformCase{"WaylandButThePlatformIsChosen",
                     false,
                     {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "wayland"}},
                     {}},
        PlatformCase{"AnEmptyPlatformCountsAsUnset",
                     false,
                     {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", ""}},
                     "xcb"},
        // The interface without any display is Qt's to refuse; nothing is forced.
        PlatformCase{"InterfaceWithoutADisplay", false, {}, {}},
        PlatformCase{"ExportWithoutADisplay", true, {}, "offscreen"},
        PlatformCase{
            "ExportWithEmptyDisplays", true, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, "offscreen"},
        PlatformCase{"ExportOnX11", true, {{"DISPLAY", ":0"}}, {}},
        PlatformCase{"ExportOnWayland", true, {{"WAYLAND_DISPLAY", "wayland-0"}}, {}},
        PlatformCase{
            "ExportOnWaylandWithXwayland", true, {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, {}},
        PlatformCase{
            "ExportWithoutADisplayKeepsTheUsersPlatform", true, {{"QT_QPA_PLATFORM", "minimal"}}, {}}),
    [](const ::testing::TestParamInfo<PlatformCase>& info) { return info.param.name; });

// The variable's presence alone turns the flag on; an empty value counts.
TEST(LaunchOptionsTest, TheTestHeadsUpFollowsThePresenceOfTheVariable) {
    EXPECT_FALSE(LaunchOptions::parse({"halvrick"}, {}).showsTestHeadsUp);
    EXPECT_TRUE(LaunchOptions::parse({"halvrick"}, {{"HALVRICK_PEEK", "1"}}).showsTestHeadsUp);
    EXPECT_TRUE(LaunchOptions::parse({"halvrick"}, {{"HALVRICK_PEEK", ""}}).showsTestHeadsUp);
}

// The variables are unset before any assertion, so an early return from a failed ASSERT cannot
// leave them in the process.
TEST(LaunchOptionsTest, ReadsThisProcessEnvironment) {
    ASSERT_EQ(setenv("HALVRICK_LAUNCH_OPTIONS_PROBE", "a=b", 1), 0);
    ASSERT_EQ(setenv("HALVRICK_LAUNCH_OPTIONS_EMPTY", "", 1), 0);
    const Environment environment = LaunchOptions::processEnvironment();
    unsetenv("HALVRICK_LAUNCH_OPTIONS_PROBE");
    unsetenv("HALVRICK_LAUNCH_OPTIONS_EMPTY");
    ASSERT_TRUE(environment.contains("HALVRICK_LAUNCH_OPTIONS_PROBE"));
    // The value keeps its own "=" because only the first one separates name from value.
    EXPECT_EQ(environment.at("HALVRICK_LAUNCH_OPTIONS_PROBE"), "a=b") << "split at the first equals sign";
    ASSERT_TRUE(environment.contains("HALVRICK_LAUNCH_OPTIONS_EMPTY"));
    EXPECT_EQ(environment.at("HALVRICK_LAUNCH_OPTIONS_EMPTY"), "");
}

} // namespace
} // namespace halvrick
