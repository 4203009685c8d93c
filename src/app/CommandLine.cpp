/*
 * Turns the program's arguments into one answer (run, help, version or misuse) with the text to
 * print. A QCommandLineParser knows help, version and Qt's own options, hidden from help, so those
 * pass without error. The export switches are read by LaunchOptions and cut out of the list before
 * Qt parses it. Misuse and help both end with the parser's help text followed by the export and
 * environment sections.
 */
#include "app/CommandLine.h"

#include "model/LaunchOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <string>
#include <vector>

namespace halvrick {

namespace {

// takesValue tells the parser to consume the next argument as this option's value instead of
// reporting it as a positional argument.
struct QtOption {
    const char* name;
    bool takesValue;
};

// The options Qt's application objects take from the command line themselves.
constexpr QtOption qtOptions[] = {
    {"platform", true},      {"platformpluginpath", true},
    {"platformtheme", true}, {"plugin", true},
    {"qmljsdebugger", true}, {"qwindowgeometry", true},
    {"geometry", true},      {"qwindowtitle", true},
    {"title", true},         {"qwindowicon", true},
    {"icon", true},          {"session", true},
    {"display", true},       {"name", true},
    {"visual", true},        {"style", true},
    {"stylesheet", true},    {"reverse", false},
    {"widgetcount", false},  {"sync", false},
    {"nograb", false},       {"dograb", false},
};

// Added by hand after the parser's text, since the export switches are never registered with the
// parser.
const char* const exportsSection = R"(
Exports (without a display, and without starting the tray app):
  --export-artwork [folder]     Writes every face, icon and card as PNG files
                                into the folder, by default "Halvrick Artwork"
                                on the desktop, and exits.
  --export-web-assets [folder]  Writes the twelve web pictures into the
                                folder, by default "Halvrick Web Assets" on
                                the desktop, and exits.
)";

const char* const environmentSection = R"(
Environment:
  HALVRICK_DEBUG                The debug items are always offered (they can
                                write sample data into the ledger).
  HALVRICK_LOG                  One line per sample and event on standard
                                output.
  HALVRICK_PEEK                 A test heads-up 1.5 s after start.
  HALVRICK_REST_MINUTES         The break interval in minutes, overriding the
                                setting.
  HALVRICK_REDUCE_MOTION        Set, neither empty nor 0: as the desktop's
  HALVRICK_INCREASE_CONTRAST    accessibility settings.
  HALVRICK_STALLS               One line on standard output for each piece of
                                sampling work that holds the main thread for
                                1 ms or more (for the idle-cost benchmark).
)";

QString helpText(const QCommandLineParser& parser, const QString& program) {
    // Lists only help and version; the Qt options are hidden from it.
    QString text = parser.helpText();
    // Without an application object the parser cannot name the program.
    text.replace(QStringLiteral("<executable_name>"), program);
    return text + QString::fromUtf8(exportsSection) + QString::fromUtf8(environmentSection);
}

// The arguments with the export switch and its folder taken out, the folder found as the export finds
// it: what remains must stand on its own, so that an export never hides a misuse or a request for help.
QStringList withoutExport(const QStringList& arguments) {
    // LaunchOptions reads byte strings, so each argument is converted to UTF-8 first.
    std::vector<std::string> bytes;
    bytes.reserve(static_cast<std::size_t>(arguments.size()));
    for (const QString& argument : arguments) {
        bytes.push_back(argument.toStdString());
    }
    const LaunchOptions options = LaunchOptions::parse(bytes, {});
    // Without an export switch the list goes to the parser unchanged.
    if (options.exportKind == LaunchOptions::Export::none) {
        return arguments;
    }
    const QString name = QString::fromLatin1(options.exportKind == LaunchOptions::Export::artwork
                                                 ? LaunchOptions::exportArtworkSwitch
                                                 : LaunchOptions::exportWebAssetsSwitch);
    // The program name comes first and may itself be spelt like the switch.
    const qsizetype at = arguments.indexOf(name, 1);
    // The switch was not a whole argument of its own, so nothing is cut and the parser judges the
    // list as it stands.
    if (at < 0) {
        return arguments;
    }
    QStringList rest = arguments;
    // With a folder, the folder is taken as the argument right after the switch and both go: the
    // list program, switch, "out", "-v" becomes program, "-v", so -v is still parsed.
    rest.remove(at, options.exportFolder ? 2 : 1);
    return rest;
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments, const QString& version) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A pea in the tray that sweats when the computer works hard."));
    // Qt's options are written with one dash.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    const QCommandLineOption showVersion({QStringLiteral("v"), QStringLiteral("version")},
                                         QStringLiteral("Shows the version and exits."));
    parser.addOption(help);
    parser.addOption(showVersion);
    for (const QtOption& option : qtOptions) {
        QCommandLineOption accepted(QString::fromLatin1(option.name));
        if (option.takesValue) {
            accepted.setValueName(QStringLiteral("value"));
        }
        // Hidden, yet accepted, so that for example "-platform xcb" is not reported as misuse.
        accepted.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(accepted);
    }

    // An empty list falls back to the fixed name; otherwise argv[0] is shortened to its file name,
    // without the folder.
    const QString program =
        arguments.isEmpty() ? QStringLiteral("halvrick") : QFileInfo(arguments.first()).fileName();
    CommandLine line;
    const QString artwork = QString::fromLatin1(LaunchOptions::exportArtworkSwitch);
    const QString webAssets = QString::fromLatin1(LaunchOptions::exportWebAssetsSwitch);
    // Checked before parsing, because withoutExport cuts out only the one switch LaunchOptions
    // picked and the parser would then report the other as an unknown option.
    if (arguments.contains(artwork) && arguments.contains(webAssets)) {
        line.answer = Answer::misuse;
        line.text = program + QStringLiteral(": ") + artwork + QStringLiteral(" and ") + webAssets +
                    QStringLiteral(" cannot be combined.\n");
    } else if (!parser.parse(withoutExport(arguments))) {
        line.answer = Answer::misuse;
        // The parser's error text names the unknown option or the missing value.
        line.text = program + QStringLiteral(": ") + parser.errorText() + QLatin1Char('\n');
    } else if (parser.isSet(help)) {
        // The text stays empty here; the help is appended below.
        line.answer = Answer::help;
    } else if (parser.isSet(showVersion)) {
        line.answer = Answer::version;
        line.text = QStringLiteral("Halvrick ") + version + QLatin1Char('\n');
        // Returned early so that the version line is printed without the help text.
        return line;
    } else if (!parser.positionalArguments().isEmpty()) {
        // Only the first stray argument is named, however many there are.
        line.answer = Answer::misuse;
        line.text = program + QStringLiteral(": unexpected argument '") +
                    parser.positionalArguments().first() + QStringLiteral("'.\n");
    } else {
        // Nothing matched: the line is returned as it was default-constructed.
        return line;
    }
    if (line.answer == Answer::misuse) {
        // A blank line separates the error message from the help text that follows.
        line.text += QLatin1Char('\n');
    }
    // Reached by help and by every misuse; both get the full help, including the export and
    // environment sections.
    line.text += helpText(parser, program);
    return line;
}

} // namespace halvrick
