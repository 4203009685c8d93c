#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace halvrick {

// Starts the programs the app hands work to (the file manager, the web browser, the sound player) on
// their own, never through a shell, so that they outlive the app. They get the environment the app was
// given: a home or base folder that XdgPaths::settleEnvironment() named through this process's handle is
// named again by its own bytes, as are the paths and URLs they are given. Main thread.
namespace ProgramStarter {

// Starts `program` (a path, or a name looked up in PATH) with `arguments`. False when it could not be
// started.
bool start(const QString& program, const QStringList& arguments);

// Opens `url` in the desktop's program for it, through xdg-open or else gio. False when neither could be
// started.
bool openUrl(const QUrl& url);

// `url` as bytes for another process: a local file's path as XdgPaths::givenPath names it, percent-encoded
// byte for byte.
QByteArray givenUrl(const QUrl& url);

} // namespace ProgramStarter

} // namespace halvrick
