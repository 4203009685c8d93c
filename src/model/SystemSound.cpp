/*
 * Plays the completion sound by starting an outside player program. It stops at the first program
 * it starts, and plays nothing when no player is found or the theme file is absent.
 */
#include "model/SystemSound.h"

#include "storage/ProgramStarter.h"

#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace halvrick::SystemSound {

namespace {

const QString themeFile = QStringLiteral("/usr/share/sounds/freedesktop/stereo/complete.oga");

} // namespace

void play() {
    // The sound theme's own player knows the user's theme; the file players only the default one.
    if (const QString canberra = QStandardPaths::findExecutable(QStringLiteral("canberra-gtk-play"));
        !canberra.isEmpty()) {
        ProgramStarter::start(canberra, {QStringLiteral("-i"), QStringLiteral("complete"),
                                           QStringLiteral("-d"), QStringLiteral("Halvrick")});
        return;
    }
    // The file players need the default theme's file, so without it no file player is tried.
    if (!QFile::exists(themeFile)) {
        return;
    }
    // pw-play is tried before paplay, and the first one found on the search path gets the file.
    for (const char* player : {"pw-play", "paplay"}) {
        if (const QString path = QStandardPaths::findExecutable(QString::fromLatin1(player));
            !path.isEmpty()) {
            ProgramStarter::start(path, {themeFile});
            return;
        }
    }
}

} // namespace halvrick::SystemSound
