#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace halvrick {

// The user's base folders by the XDG rules, looked up the same way everywhere: a variable that is unset,
// empty or relative is ignored (a relative one would move the user's data with the working folder), and
// an unset HOME is taken from the password database, never "/".
//
// A path is the user's bytes. A QString holds only what decodes as UTF-8 and would turn any other byte
// into U+FFFD, naming a look-alike folder: such a folder is no folder here (nothing, never a stand-in),
// until settleEnvironment() has made the variable name it in bytes a QString keeps.
namespace XdgPaths {

// Reads one environment variable; nothing when unset.
using Lookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> processVariable(const char* name);

// The home folder; nothing when neither HOME nor the password database names an absolute one.
std::optional<QString> home(const Lookup& environment = processVariable);
// Sets HOME to the account's home when it is unset, empty or relative, so that Qt and every other reader
// of HOME agree with home(). A base folder (HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME,
// XDG_STATE_HOME, XDG_RUNTIME_DIR) whose bytes a QString cannot keep is named instead through this
// process's open handle on it, /proc/<pid>/fd/<n>, which leads to that very folder for as long as the
// process runs; one that cannot be named so is left alone, said once, and then yields nothing here. Call
// before any thread starts.
void settleEnvironment();
// The bytes that name `path` for another process: a path under a handle settleEnvironment() opened
// names the folder by the bytes it was given again, since the handle closes with this process. Any other
// path is only encoded.
QByteArray givenPath(const QString& path);
// This process's environment, "NAME=value" each, as a program it starts is to have it: the variables
// settleEnvironment() named through a handle hold again the bytes they were given.
std::vector<std::string> givenEnvironment();
// $XDG_CONFIG_HOME, else ~/.config.
std::optional<QString> configHome(const Lookup& environment = processVariable);
// $XDG_DATA_HOME, else ~/.local/share.
std::optional<QString> dataHome(const Lookup& environment = processVariable);
// $XDG_CACHE_HOME, else ~/.cache.
std::optional<QString> cacheHome(const Lookup& environment = processVariable);

} // namespace XdgPaths

} // namespace halvrick
