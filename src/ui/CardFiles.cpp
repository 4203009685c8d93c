#include "ui/CardFiles.h"

#include "storage/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace halvrick::CardFiles {

namespace {

constexpr QFileDevice::Permissions ownerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

std::optional<QString> privateFolder(const QString& path) {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        if (!QDir().mkpath(path)) {
            return std::nullopt;
        }
        info.refresh();
    }
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid()) {
        return std::nullopt;
    }
    if (!QFile::setPermissions(path, ownerOnly)) {
        return std::nullopt;
    }
    return info.absoluteFilePath();
}

} // namespace

std::optional<QString> folder(const QString& runtimeFolder, const QString& cacheFolder) {
    const QString runtime = runtimeFolder.isEmpty() ? QString() : runtimeFolder + QStringLiteral("/halvrick");
    const QString cache = cacheFolder.isEmpty() ? QString() : cacheFolder + QStringLiteral("/cards");
    if (auto found = privateFolder(runtime)) {
        return found;
    }
    return privateFolder(cache);
}

std::optional<QString> folder() {
    // The variable as it is, never Qt's runtime location: that passes over a folder named through this
    // process's handle (XdgPaths::settleEnvironment) for one of its own under /tmp, left behind at quit.
    // Bytes a QString cannot keep, or a relative name, name no folder here.
    const QByteArray given = qgetenv("XDG_RUNTIME_DIR");
    const QString runtime = QFile::decodeName(given);
    const bool kept = given.startsWith('/') && QFile::encodeName(runtime) == given;
    // Under a home that could not be reached Qt names a look-alike folder; no cache is made there.
    return folder(kept ? runtime : QString(),
                  XdgPaths::cacheHome() ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                        : QString());
}

std::optional<QString> path(const QString& fileName) {
    const auto found = folder();
    if (!found) {
        return std::nullopt;
    }
    return *found + QLatin1Char('/') + fileName;
}

} // namespace halvrick::CardFiles
