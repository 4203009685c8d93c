/*
 * Switches starting at login on and off through XDG autostart desktop entries. The default
 * constructor finds the user's configuration folder, the system's configuration folders and this
 * program's file from `/proc/self/exe`. Enabling writes a full entry into the user's autostart
 * folder. Disabling writes a `Hidden=true` entry when a system folder holds an entry of the same
 * name, and otherwise removes the user's file. `isEnabled` reads the user's entry first and falls
 * back to the first system one. Every failure comes back as a single-line message.
 */
#include "sampling/LoginItem.h"

#include "storage/XdgPaths.h"

#include <QByteArray>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace halvrick {

namespace fs = std::filesystem;

namespace {

constexpr const char* displayName = "Halvrick";

std::string ownExecutable() {
    std::error_code ec;
    // On failure `read_symlink` sets `ec` and gives an empty path; `setEnabled(true)` then reports
    // that the program's file could not be found.
    std::string path = fs::read_symlink("/proc/self/exe", ec).string();
    // The program file was replaced while running, as by an upgrade: the new one has the old name.
    constexpr std::string_view deleted = " (deleted)";
    // For example, "/opt/app/bin (deleted)" becomes "/opt/app/bin".
    if (path.ends_with(deleted)) {
        path.erase(path.size() - deleted.size());
    }
    return path;
}

std::optional<std::string> userConfigHome() {
    const auto home = XdgPaths::configHome();
    return home ? std::optional(home->toStdString()) : std::nullopt;
}

std::vector<std::string> systemConfigDirs() {
    std::vector<std::string> dirs;
    // Qt's idea of the user's folder is compared as well as XdgPaths's, so neither is taken for a
    // system folder.
    const QString qtUserHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const std::optional<std::string> userHome = userConfigHome();
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        // Qt takes a relative XDG_CONFIG_HOME as it is; the user's own folder is not a system one either.
        if (dir.startsWith('/') && dir != qtUserHome && std::optional(dir.toStdString()) != userHome) {
            dirs.push_back(dir.toStdString());
        }
    }
    return dirs;
}

// Messages are shown on one line, and paths may hold line breaks.
std::string oneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

// Characters that need no quoting in an Exec argument; anything else, a space included, makes
// `execValue` quote the whole path.
bool isPlain(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '.' || c == '_' || c == '+' || c == '-';
}

// Whether an autostart entry, read from its [Desktop Entry] group, starts the program.
bool startsAtLogin(const std::string& file) {
    std::ifstream in(file);
    if (!in) {
        return false;
    }
    // Strips spaces and tabs at both ends and a trailing `\r`, so CRLF files compare alike; a
    // blank line becomes empty and is later skipped for lacking `=`.
    auto trimmed = [](std::string_view text) {
        const auto first = text.find_first_not_of(" \t");
        const auto last = text.find_last_not_of(" \t\r");
        return first == std::string_view::npos ? std::string_view() : text.substr(first, last - first + 1);
    };
    bool inMainGroup = false;
    std::string line;
    while (std::getline(in, line)) {
        const std::string_view text = trimmed(line);
        if (text.starts_with('[')) {
            // Any later group header ends the main group, so keys in other groups such as desktop
            // actions are ignored.
            inMainGroup = text == "[Desktop Entry]";
            continue;
        }
        const auto equals = text.find('=');
        if (!inMainGroup || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = trimmed(text.substr(0, equals));
        const std::string_view value = trimmed(text.substr(equals + 1));
        // The comparisons are exact: "Hidden=True" does not disable the entry.
        if ((key == "Hidden" && value == "true") ||
            (key == "X-GNOME-Autostart-enabled" && value == "false")) {
            return false;
        }
    }
    // Any readable entry without a disabling key counts as starting the program, whatever its Exec
    // says.
    return true;
}

} // namespace

LoginItem::LoginItem() : LoginItem(AppIdentity(), userConfigHome(), systemConfigDirs(), ownExecutable()) {}

LoginItem::LoginItem(AppIdentity identity, std::optional<std::string> configHome,
                     std::vector<std::string> configDirs, std::string executablePath)
    : identity_(std::move(identity)), configHome_(std::move(configHome)), configDirs_(std::move(configDirs)),
      executablePath_(std::move(executablePath)) {
    // An empty name would put the entry under the root of the file system.
    if (configHome_ && !configHome_->starts_with('/')) {
        // A relative folder would be resolved against the working directory, so it is dropped too;
        // `isAvailable` is then false.
        configHome_.reset();
    }
}

bool LoginItem::isAvailable() const {
    return configHome_.has_value();
}

std::string LoginItem::execValue(std::string_view path) {
    // An empty path is not plain and gets quoted, so it yields `""`.
    const bool plain = !path.empty() && std::all_of(path.begin(), path.end(), isPlain);
    std::string argument;
    if (plain) {
        argument = path;
    } else {
        argument = "\"";
        for (const char c : path) {
            // Inside double quotes these four characters stay special, so each is preceded by a
            // backslash. For example, `/a$b` becomes `"/a\$b"`, and the second pass then doubles
            // the backslash, giving `"/a\\$b"`.
            if (c == '"' || c == '`' || c == '$' || c == '\\') {
                argument += '\\';
            }
            argument += c;
        }
        argument += '"';
    }
    // The second pass escapes the quoted argument as a desktop entry string: `%` is doubled so it
    // is not read as a field code, and backslashes and control characters become escapes. For
    // example, `/opt/My App` gives `"/opt/My App"` unchanged by this pass.
    std::string value;
    for (const char c : argument) {
        switch (c) {
        case '%':
            value += "%%";
            break;
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

std::string LoginItem::userFile() const {
    // Dereferences both optionals unchecked; every caller checks `hasIdentifier` and, before this
    // call, `isAvailable`.
    return *configHome_ + "/autostart/" + *identity_.identifier() + ".desktop";
}

std::optional<std::string> LoginItem::systemFile() const {
    // The first folder holding a regular file wins, so `configDirs_` order is priority order; a
    // lookup error counts as no file.
    for (const std::string& dir : configDirs_) {
        const std::string file = dir + "/autostart/" + *identity_.identifier() + ".desktop";
        std::error_code ec;
        if (fs::is_regular_file(file, ec)) {
            return file;
        }
    }
    return std::nullopt;
}

std::optional<std::string> LoginItem::setEnabled(bool enabled) {
    // A missing identifier is reported before a missing folder.
    if (!identity_.hasIdentifier()) {
        return developmentBuildMessage;
    }
    if (!isAvailable()) {
        return noConfigurationFolderMessage;
    }
    if (enabled) {
        if (executablePath_.empty()) {
            return "Could not find the program's own file.";
        }
        // This overwrites any user entry, including a Hidden one that was overruling the system's.
        return write(std::string("[Desktop Entry]\n") + "Type=Application\n" + "Name=" + displayName + "\n" +
                     "Exec=" + execValue(executablePath_) + "\n" + "Icon=" + *identity_.identifier() + "\n" +
                     "Terminal=false\n" + "X-GNOME-Autostart-enabled=true\n");
    }
    // The system's entry cannot be removed, only overruled.
    if (systemFile()) {
        // `isEnabled` then finds this user file first and reads `Hidden=true`, so it reports
        // false.
        return write(std::string("[Desktop Entry]\n") + "Type=Application\n" + "Name=" + displayName + "\n" +
                     "Hidden=true\n");
    }
    std::error_code ec;
    // Removing a file that does not exist sets no error, so disabling with no user entry succeeds.
    fs::remove(userFile(), ec);
    if (ec) {
        return oneLine("Could not remove " + userFile() + ": " + ec.message());
    }
    return std::nullopt;
}

std::optional<std::string> LoginItem::write(const std::string& content) const {
    const std::string folder = *configHome_ + "/autostart";
    // `mkpath` also succeeds when the folder already exists.
    if (!QDir().mkpath(QString::fromStdString(folder))) {
        return oneLine("Could not create the folder " + folder + ".");
    }
    QSaveFile file(QString::fromStdString(userFile()));
    const QByteArray bytes = QByteArray::fromStdString(content);
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a short write
    // or a failure leaves the old file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return oneLine("Could not write " + userFile() + ": " + file.errorString().toStdString());
    }
    return std::nullopt;
}

bool LoginItem::isEnabled() const {
    if (!identity_.hasIdentifier()) {
        return false;
    }
    // The user's entry, even a broken one, hides the system's.
    std::error_code ec;
    // If `exists` fails it reports false, and the system entry decides.
    if (isAvailable() && fs::exists(userFile(), ec)) {
        return startsAtLogin(userFile());
    }
    const std::optional<std::string> system = systemFile();
    return system && startsAtLogin(*system);
}

} // namespace halvrick
