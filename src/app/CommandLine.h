#pragma once

#include <QString>
#include <QStringList>

namespace halvrick {

// The options of a start, read whole before anything runs. They are answered before any application
// object, display or file exists, so that asking for help or the version never starts the tray app or an
// export. An export switch with its folder is accepted (LaunchOptions says which export runs); both
// together are a misuse, and so is anything else the rest of the line does not know.
struct CommandLine {
    enum class Answer {
        // Nothing asked that ends the start: the tray app, or the export asked for, runs.
        launch,
        help,
        version,
        // An option or argument the program does not know: the usage goes to standard error.
        misuse,
    };

    // The exit status of a misuse, as for any wrong use of a command.
    static constexpr int misuseStatus = 2;

    Answer answer = Answer::launch;
    // What to print: the help or the version on standard output, the complaint and the usage on
    // standard error; empty for a launch.
    QString text;

    bool ends() const { return answer != Answer::launch; }
    int exitStatus() const { return answer == Answer::misuse ? misuseStatus : 0; }

    // `arguments` are the process's, the program name first. Qt's own options (-platform, -display,
    // -style and the others a Qt program takes) are accepted and left for the application object.
    static CommandLine parse(const QStringList& arguments, const QString& version);
};

} // namespace halvrick
