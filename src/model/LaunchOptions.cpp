/*
 * Turns the process's arguments and environment into one launch's options: the export to run, if
 * any, its folder, the Qt platform to force and whether to show a test heads-up.
 * processEnvironment splits this process's environment into a map, which parse reads beside the
 * argument list. The platform is chosen after the export is settled, since an export may need
 * offscreen while the interface may need xcb.
 */
#include "model/LaunchOptions.h"

#include <algorithm>
#include <iterator>
#include <unistd.h>
#include <utility>

// The process's own environment as "NAME=value" strings, ended by a null pointer.
extern char** environ;

namespace halvrick {

namespace {

bool isSet(const LaunchOptions::Environment& environment, const std::string& name) {
    const auto found = environment.find(name);
    return found != environment.end() && !found->second.empty();
}

bool isWaylandSession(const LaunchOptions::Environment& environment) {
    const auto sessionType = environment.find("XDG_SESSION_TYPE");
    return isSet(environment, "WAYLAND_DISPLAY") ||
           (sessionType != environment.end() && sessionType->second == "wayland");
}

std::optional<std::string> platformFor(LaunchOptions::Export exportKind,
                                       const LaunchOptions::Environment& environment) {
    // Any platform the user set wins; an empty value counts as unset.
    if (isSet(environment, "QT_QPA_PLATFORM")) {
        return std::nullopt;
    }
    const bool hasX11 = isSet(environment, "DISPLAY");
    // An export with neither DISPLAY nor WAYLAND_DISPLAY set gets "offscreen"; with either one
    // set, Qt chooses.
    if (exportKind != LaunchOptions::Export::none) {
        if (!hasX11 && !isSet(environment, "WAYLAND_DISPLAY")) {
            return "offscreen";
        }
        return std::nullopt;
    }
    // DISPLAY ":0" with XDG_SESSION_TYPE "wayland" gives "xcb"; a plain X11 session gets nothing.
    if (hasX11 && isWaylandSession(environment)) {
        return "xcb";
    }
    return std::nullopt;
}

} // namespace

LaunchOptions LaunchOptions::parse(const std::vector<std::string>& arguments,
                                   const Environment& environment) {
    LaunchOptions options;
    const auto find = [&arguments](std::string_view name) {
        return std::find(arguments.begin(), arguments.end(), name);
    };
    const auto artwork = find(exportArtworkSwitch);
    const auto webAssets = find(exportWebAssetsSwitch);
    // Both together export nothing: one export a run, as the command line's usage then says.
    if ((artwork == arguments.end()) != (webAssets == arguments.end())) {
        const auto found = artwork != arguments.end() ? artwork : webAssets;
        options.exportKind = artwork != arguments.end() ? Export::artwork : Export::webAssets;
        // An option is never a folder; a folder whose name begins with a dash is written "./-name".
        if (std::next(found) != arguments.end() && !std::next(found)->starts_with('-')) {
            options.exportFolder = *std::next(found);
        }
    }
    options.platform = platformFor(options.exportKind, environment);
    // This uses contains and not isSet, so an empty value still counts.
    options.showsTestHeadsUp = environment.contains("HALVRICK_PEEK");
    return options;
}

LaunchOptions::Environment LaunchOptions::processEnvironment() {
    Environment environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const auto equals = text.find('=');
        // An entry with no '=' is skipped; for a repeated name, emplace keeps the first value.
        if (equals != std::string_view::npos) {
            environment.emplace(text.substr(0, equals), text.substr(equals + 1));
        }
    }
    return environment;
}

} // namespace halvrick
