#include "storage/XdgPaths.h"

#include "storage/StorageLog.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace halvrick::XdgPaths {

namespace {

// What a variable names as a folder.
struct Folder {
    enum class Kind {
        // Unset, empty or relative: the rules' fallback applies.
        none,
        path,
        // Absolute, in bytes a QString cannot keep: no folder at all, and no fallback either.
        unkept,
    };
    Kind kind = Kind::none;
    QString path;
};

bool keepsBytes(const QByteArray& bytes) {
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

Folder folderOf(const std::optional<std::string>& value) {
    if (!value || value->empty() || value->front() != '/') {
        return {};
    }
    const QByteArray bytes = QByteArray::fromStdString(*value);
    if (!keepsBytes(bytes)) {
        return {Folder::Kind::unkept, {}};
    }
    QString path = QFile::decodeName(bytes);
    while (path.size() > 1 && path.endsWith('/')) {
        path.chop(1);
    }
    return {Folder::Kind::path, path};
}

std::optional<std::string> accountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir) {
        return std::nullopt;
    }
    return std::string(found->pw_dir);
}

std::optional<QString> underHome(const Lookup& environment, const char* variable, const char* fallback) {
    const Folder named = folderOf(environment(variable));
    if (named.kind == Folder::Kind::path) {
        return named.path;
    }
    if (named.kind == Folder::Kind::unkept) {
        return std::nullopt;
    }
    if (const auto base = home(environment)) {
        return *base == "/" ? QString(fallback) : *base + fallback;
    }
    return std::nullopt;
}

// What settleEnvironment() replaced: the variable's value as it was given and as it is now, and the
// handle within it that names `folder`, as the folder was given.
struct Settled {
    std::string variable;
    std::string given;
    std::string now;
    std::string handle;
    std::string folder;
};

// Written before any thread starts, read only after.
std::vector<Settled>& settled() {
    static std::vector<Settled> list;
    return list;
}

// The bytes as they can be read in a log: anything but printable ASCII as \xNN.
QString shown(const std::string& bytes) {
    QString text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += byte >= 0x20 && byte < 0x7f ? QString(QChar(byte))
                                            : QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text;
}

// A name for `path` in bytes a QString keeps: the process's handle on the folder, or on its nearest
// existing ancestor when the rest of the way is plain and not there yet. The handle stays open for the
// life of the process, so that the name keeps leading there.
std::optional<std::string> handleOn(std::string path, Settled& entry) {
    std::string rest;
    int fd = -1;
    while ((fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) < 0) {
        const std::size_t slash = path.find_last_of('/');
        if (errno != ENOENT || slash == std::string::npos || slash == 0) {
            return std::nullopt;
        }
        rest.insert(0, path, slash);
        path.resize(slash);
    }
    const std::string name = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
    struct stat held {};
    struct stat named {};
    // Without /proc the name leads nowhere; a folder the rest of the way must be kept in a QString too.
    if (!keepsBytes(QByteArray::fromStdString(rest)) || ::fstat(fd, &held) != 0 ||
        ::stat(name.c_str(), &named) != 0 || held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
        ::close(fd);
        return std::nullopt;
    }
    entry.handle = name;
    entry.folder = path;
    return name + rest;
}

} // namespace

std::optional<std::string> processVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<QString> home(const Lookup& environment) {
    const Folder named = folderOf(environment("HOME"));
    if (named.kind == Folder::Kind::path) {
        return named.path;
    }
    if (named.kind == Folder::Kind::unkept) {
        return std::nullopt;
    }
    const Folder account = folderOf(accountHome());
    return account.kind == Folder::Kind::path ? std::optional(account.path) : std::nullopt;
}

void settleEnvironment() {
    if (folderOf(processVariable("HOME")).kind == Folder::Kind::none) {
        if (const auto account = accountHome(); folderOf(account).kind != Folder::Kind::none) {
            ::setenv("HOME", account->c_str(), 1);
        }
    }
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const auto value = processVariable(variable);
        if (folderOf(value).kind != Folder::Kind::unkept) {
            continue;
        }
        Settled entry{.variable = variable, .given = *value, .now = {}, .handle = {}, .folder = {}};
        if (const auto name = handleOn(*value, entry)) {
            entry.now = *name;
            std::erase_if(settled(), [&](const Settled& earlier) { return earlier.variable == variable; });
            settled().push_back(entry);
            ::setenv(variable, name->c_str(), 1);
        } else {
            qCWarning(storageLog).noquote()
                << variable
                << "names a folder, " + shown(*value) +
                       ", that cannot be reached by its exact name: nothing is read or written there";
        }
    }
}

QByteArray givenPath(const QString& path) {
    QByteArray bytes = QFile::encodeName(path);
    for (const Settled& entry : settled()) {
        const QByteArray handle = QByteArray::fromStdString(entry.handle);
        if (bytes == handle || bytes.startsWith(handle + '/')) {
            return QByteArray::fromStdString(entry.folder) + bytes.mid(handle.size());
        }
    }
    return bytes;
}

std::vector<std::string> givenEnvironment() {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view text(*variable);
        // One changed since is left as it is.
        const auto found = std::find_if(settled().begin(), settled().end(), [&](const Settled& entry) {
            return text == entry.variable + "=" + entry.now;
        });
        variables.emplace_back(found == settled().end() ? std::string(text) : found->variable + "=" + found->given);
    }
    return variables;
}

std::optional<QString> configHome(const Lookup& environment) {
    return underHome(environment, "XDG_CONFIG_HOME", "/.config");
}

std::optional<QString> dataHome(const Lookup& environment) {
    return underHome(environment, "XDG_DATA_HOME", "/.local/share");
}

std::optional<QString> cacheHome(const Lookup& environment) {
    return underHome(environment, "XDG_CACHE_HOME", "/.cache");
}

} // namespace halvrick::XdgPaths
