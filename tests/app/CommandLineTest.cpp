/*
 * Runs the built program with a throwaway environment rooted in three fresh temporary folders
 * (home, runtime and work) and checks its exit code, the start of its standard output and error,
 * and what it left on disk. Help, version and misuse must leave all three folders empty. An export
 * may write only into the work folder, where relative folder arguments land. The help text is also
 * matched against the variables listed in the README's Environment section.
 */
#include "../model/AppModelFakes.h"
#include "ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace halvrick {
namespace {

using testing_support::ProgramRun;
using testing_support::runProgram;
using testing_support::throwawayEnvironment;

// Every file and folder under `folder`, hidden ones too.
QStringList everythingUnder(const QString& folder) {
    // Names are relative to `folder`, so a file b inside a subfolder a is listed both as "a" and
    // as "a/b"; an empty tree gives an empty list.
    QStringList found;
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System)) {
        found << entry.fileName();
        if (entry.isDir()) {
            for (const QString& inner : everythingUnder(entry.filePath())) {
                found << entry.fileName() + '/' + inner;
            }
        }
    }
    return found;
}

// The variables the README's Environment section names.
QSet<QString> documentedVariables() {
    QFile readme(QStringLiteral(HALVRICK_README));
    EXPECT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // The leading newline means only a heading at the start of a line matches. The end search
    // begins one character later, which skips that same heading and stops at the next level-two
    // heading.
    const qsizetype start = text.indexOf(QStringLiteral("\n## Environment"));
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
    EXPECT_GE(start, 0);
    QSet<QString> names;
    // Only capitals and underscores match, so a name with a digit would be cut short at the digit.
    // The set drops names the section repeats.
    const QRegularExpression variable(QStringLiteral("HALVRICK_[A-Z_]+"));
    for (const auto& match : variable.globalMatch(text.mid(start, end - start))) {
        names.insert(match.captured());
    }
    return names;
}

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakes::testApplication();
        // The runtime folder is narrowed to owner-only access, as the XDG base directory rules ask
        // of a runtime folder.
        ASSERT_TRUE(home.isValid() && runtime.isValid() && work.isValid());
        ASSERT_TRUE(
            QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    ProgramRun run(const QStringList& arguments) {
        // The work folder is the working directory, so an export to "web" lands at work/web.
        return runProgram(arguments, throwawayEnvironment(home.path(), runtime.path()), work.path());
    }

    void expectNothingWritten(const QStringList& arguments) {
        // Every folder is walked in full; the arguments label any failure with the case that
        // caused it.
        for (const QTemporaryDir* folder : {&home, &runtime, &work}) {
            EXPECT_EQ(everythingUnder(folder->path()), QStringList()) << arguments.join(' ').toStdString();
        }
    }

    QTemporaryDir home;
    QTemporaryDir runtime;
    QTemporaryDir work;
};

// Answered with no display at all, before the single-instance lock, the ledgers, the defaults or the
// first run: the folders the tray app would write into stay empty.
TEST_F(CommandLineTest, HelpVersionAndMisuseAreAnsweredWithoutADisplayAndWriteNothing) {
    const QString version = QStringLiteral("Halvrick " HALVRICK_VERSION "\n");
    struct Case {
        QStringList arguments;
        int exitCode;
        // What standard output or standard error begins with; the other one stays empty.
        QString output;
        QString errors;
    };
    // A misuse beats help and version: "--help --bogus" exits with 2, not 0.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: halvrick [options]\n", {}},
        {{"-h"}, 0, "Usage: halvrick [options]\n", {}},
        {{"--version"}, 0, version, {}},
        {{"-v"}, 0, version, {}},
        // Qt's own options are left to the application object, with their values.
        {{"-platform", "xcb", "--version"}, 0, version, {}},
        {{"--style=fusion", "-reverse", "-h"}, 0, "Usage: halvrick [options]\n", {}},
        {{"--bogus"}, 2, {}, "halvrick: Unknown option 'bogus'.\n\nUsage: halvrick [options]\n"},
        {{"-x"}, 2, {}, "halvrick: Unknown option 'x'.\n\nUsage: halvrick [options]\n"},
        {{"--help", "--bogus"}, 2, {}, "halvrick: Unknown option 'bogus'.\n"},
        {{"--version=2"}, 2, {}, "halvrick: Unexpected value after '--version'.\n"},
        {{"stray"}, 2, {}, "halvrick: unexpected argument 'stray'.\n\nUsage: halvrick [options]\n"},
        {{"--export-artwork", "--export-web-assets"},
         2,
         {},
         "halvrick: --export-artwork and --export-web-assets cannot be combined.\n\n"
         "Usage: halvrick [options]\n"},
        {{"--export-web-assets", "web", "--export-artwork", "art"},
         2,
         {},
         "halvrick: --export-artwork and --export-web-assets cannot be combined.\n"},
    };
    for (const Case& c : cases) {
        const std::string label = c.arguments.join(' ').toStdString();
        const ProgramRun result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << label;
        // An empty expectation means the stream must be exactly empty; otherwise only its
        // beginning is compared.
        if (c.output.isEmpty()) {
            EXPECT_EQ(result.output, QString()) << label;
        } else {
            EXPECT_TRUE(result.output.startsWith(c.output)) << label << ": " << result.output.toStdString();
        }
        if (c.errors.isEmpty()) {
            EXPECT_EQ(result.errors, QString()) << label;
        } else {
            EXPECT_TRUE(result.errors.startsWith(c.errors)) << label << ": " << result.errors.toStdString();
        }
        // The version line must be the whole output, not just its start.
        if (c.output == version) {
            EXPECT_EQ(result.output, version) << label;
        }
        // The folders are shared by every case in the loop, so a stray write also shows up in
        // every later case's check.
        expectNothingWritten(c.arguments);
    }
}

// An export switch never hides the rest of the line: help and the version still answer, a misuse still
// fails, and in neither case is a picture written.
TEST_F(CommandLineTest, AnExportIsReadWithTheWholeLine) {
    const QString help = QStringLiteral("Usage: halvrick [options]\n");
    const QString version = QStringLiteral("Halvrick " HALVRICK_VERSION "\n");
    struct Case {
        const char* name;
        QStringList arguments;
        int exitCode;
        // What standard output and standard error begin with.
        QString output;
        QString errors;
        // What the working folder holds afterwards.
        QStringList written;
    };
    const Case cases[] = {
        {"help after the switch", {"--export-web-assets", "--help"}, 0, help, {}, {}},
        {"help after the folder", {"--export-web-assets", "web", "-h"}, 0, help, {}, {}},
        {"help before the switch", {"--help", "--export-artwork", "art"}, 0, help, {}, {}},
        {"version after the folder", {"--export-artwork", "art", "--version"}, 0, version, {}, {}},
        {"unknown option before",
         {"--bogus", "--export-web-assets", "./web"},
         2,
         {},
         "halvrick: Unknown option 'bogus'.\n\n" + help,
         {}},
        {"unknown option after",
         {"--export-web-assets", "web", "--bogus"},
         2,
         {},
         "halvrick: Unknown option 'bogus'.\n\n" + help,
         {}},
        {"a second folder",
         {"--export-web-assets", "web", "more"},
         2,
         {},
         "halvrick: unexpected argument 'more'.\n\n" + help,
         {}},
        {"a folder before the switch",
         {"web", "--export-web-assets"},
         2,
         {},
         "halvrick: unexpected argument 'web'.\n\n" + help,
         {}},
        {"Qt's options around it",
         {"-platform", "offscreen", "--export-web-assets", "web", "-reverse"},
         0,
         "Wrote 12 files to " + work.filePath("web") + '\n',
         {},
         {"web"}},
    };
    for (const Case& c : cases) {
        const ProgramRun result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
        EXPECT_TRUE(result.output.startsWith(c.output)) << c.name << ": " << result.output.toStdString();
        // A prefix check alone passes any output when the expected prefix is empty; this line also
        // requires the emptiness to match.
        EXPECT_EQ(result.output.isEmpty(), c.output.isEmpty()) << c.name;
        EXPECT_TRUE(result.errors.startsWith(c.errors)) << c.name << ": " << result.errors.toStdString();
        EXPECT_EQ(result.errors.isEmpty(), c.errors.isEmpty())
            << c.name << ": " << result.errors.toStdString();
        // Only the top level of the work folder is listed. The exporting case comes last, so every
        // earlier case still sees an empty folder; moving it earlier would make later cases find
        // "web".
        EXPECT_EQ(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                  c.written)
            << c.name;
        EXPECT_EQ(everythingUnder(home.path()), QStringList()) << c.name;
        EXPECT_EQ(everythingUnder(runtime.path()), QStringList()) << c.name;
    }
    // The file count agrees with the "Wrote 12 files" line expected above.
    EXPECT_EQ(QDir(work.filePath("web")).entryList(QDir::Files).size(), 12);
}

TEST_F(CommandLineTest, HelpNamesTheExportSwitchesAndEveryVariableTheReadmeLists) {
    const ProgramRun result = run({"--help"});
    ASSERT_EQ(result.exitCode, 0);
    // The two-space indent and the trailing space pin each switch to its own row of the option
    // table.
    for (const QString& line : {QStringLiteral("  -h, --help "), QStringLiteral("  -v, --version "),
                                QStringLiteral("  --export-artwork [folder] "),
                                QStringLiteral("  --export-web-assets [folder] ")}) {
        EXPECT_TRUE(result.output.contains(line)) << line.toStdString();
    }
    const QSet<QString> variables = documentedVariables();
    // At least six names are required so that a missing section, which gives an empty set, cannot
    // pass the loop below without checking anything.
    EXPECT_GE(variables.size(), 6);
    for (const QString& variable : variables) {
        // The name must open an indented line and be followed by a space, so a longer variable
        // that merely starts with it does not count.
        EXPECT_TRUE(result.output.contains(QStringLiteral("\n  ") + variable + ' '))
            << variable.toStdString() << " is not explained";
    }
    // Qt's own switches are accepted on the command line (see the cases above) but must not appear
    // in the help text.
    EXPECT_FALSE(result.output.contains(QStringLiteral("-platform"))) << "Qt's options stay out of the help";
}

} // namespace
} // namespace halvrick
