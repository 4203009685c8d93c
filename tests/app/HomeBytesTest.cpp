#include "../model/AppModelFakes.h"
#include "EndProcess.h"
#include "ProgramRun.h"
#include "core/StatsLedger.h"
#include "model/SystemSound.h"
#include "sampling/FolderSizer.h"
#include "sampling/SystemTimeSource.h"
#include "storage/ProgramStarter.h"
#include "storage/XdgPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QUrl>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace halvrick {
namespace {

using testing_support::throwawayEnvironment;

// A home whose name is no UTF-8, under `base`: the bytes a QString would turn into U+FFFD.
std::string homeIn(const QString& base) {
    return QFile::encodeName(base).toStdString() + "/h\xff\xfeome";
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// What `folder` holds, listed in bytes: Qt leaves out names that are no UTF-8.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The real program with HOME set to homeIn(base), which QProcessEnvironment cannot carry: a shell sets it.
class HomeBytesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakes::testApplication();
        ASSERT_TRUE(base.isValid() && runtime.isValid());
        ASSERT_TRUE(
            QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment environment = throwawayEnvironment(base.path(), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + runtime.filePath("no-bus"));
        environment.insert(QStringLiteral("HOME_BASE"), base.path());
        // A line per sample: the program is up, and quits cleanly on a signal.
        environment.insert(QStringLiteral("HALVRICK_LOG"), QStringLiteral("1"));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(runtime.path());
    }

    // QTemporaryDir cannot remove a folder whose name it cannot hold.
    void TearDown() override {
        endProcess(program);
        std::filesystem::remove_all(homeIn(base.path()));
    }

    void start() {
        program.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral(R"sh(HOME="$(printf '%s/h\377\376ome' "$HOME_BASE")" exec "$0")sh"),
                       QStringLiteral(HALVRICK_PROGRAM)});
        ASSERT_TRUE(program.waitForStarted(30'000));
    }

    // Handles events until `done` holds or the program has ended, for up to a minute.
    template <typename Condition> bool runUntil(Condition done) {
        const QDeadlineTimer deadline(60'000);
        while (!done() && program.state() == QProcess::Running && !deadline.hasExpired()) {
            program.waitForReadyRead(20);
            output += program.readAllStandardOutput();
            errors += program.readAllStandardError();
        }
        return done();
    }

    // Ends the program as logging out does; it saves on the way out.
    void quit() {
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(60'000));
        errors += program.readAllStandardError();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(program.exitCode(), 0);
    }

    QTemporaryDir base;
    QTemporaryDir runtime;
    QProcess program;
    QByteArray output;
    QByteArray errors;
};

// The history in the home the user has is read and written there, and no look-alike folder appears.
TEST_F(HomeBytesTest, AHomeNamedInAnyBytesIsTheFolderReadAndWritten) {
    const std::string home = homeIn(base.path());
    const std::string folder = home + "/.local/share/Halvrick";
    for (const std::string& path : {home, home + "/.local", home + "/.local/share", folder}) {
        ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    }
    const Calendar utc("UTC", 1);
    const Date now = SystemTimeSource().now();
    StatsLedger ledger;
    std::vector<std::string> history;
    for (int daysAgo = 1; daysAgo <= 5; ++daysAgo) {
        const Date day = utc.addingDays(-daysAgo, now);
        ledger.addActive(3600, day, utc);
        history.push_back(StatsLedger::dayKey(day, utc));
    }
    std::ofstream(folder + "/stats.json", std::ios::binary) << ledger.toJson().dump();

    start();
    ASSERT_TRUE(runUntil([&] { return output.contains("VITALS:") && exists(folder + "/vitals.json"); }))
        << errors.toStdString();
    quit();

    const StatsLedger saved = StatsLedger::fromJson(json::parse(readAll(folder + "/stats.json")));
    for (const std::string& day : history) {
        const auto found = saved.days.find(day);
        ASSERT_NE(found, saved.days.end()) << day << " was lost";
        EXPECT_GE(found->second.activeSeconds, 3600) << day;
    }
    EXPECT_EQ(entriesOf(QFile::encodeName(base.path()).toStdString()),
              std::vector<std::string>{"h\xff\xfeome"})
        << "a look-alike of the home was made beside it";
    EXPECT_FALSE(exists(folder + "/stats.json.unreadable-" + StatsLedger::dayKey(now, utc)));
}

// A home that cannot be reached by its exact name is said once and left alone: the program runs and
// quits with no data folder rather than one that merely looks like it.
TEST_F(HomeBytesTest, AHomeThatCannotBeReachedIsSaidOnceAndNothingIsWritten) {
    start();
    // A sample line comes after the program has taken over the quit signals.
    ASSERT_TRUE(runUntil([&] {
        return output.contains("Halvrick opens as a window") && output.contains("VITALS:");
    })) << errors.toStdString();
    quit();
    EXPECT_EQ(errors.count("cannot be reached by its exact name"), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains("HOME names a folder, " + QFile::encodeName(base.path()) + "/h\\xff\\xfeome"))
        << errors.toStdString();
    EXPECT_EQ(entriesOf(QFile::encodeName(base.path()).toStdString()), std::vector<std::string>());
}

// The programs the app starts, in a process of their own: settles the environment as the program does,
// then shows Downloads in the file manager as Vitals does and plays the cool-down sound. Runs only when
// started by the test below.
TEST(HomeBytesStarter, ShowsDownloadsAndPlaysTheSound) {
    if (!qEnvironmentVariableIsSet("HOME_BYTES_STARTER")) {
        GTEST_SKIP() << "started by ProgramsStartedGetTheHomeAsGiven";
    }
    XdgPaths::settleEnvironment();
    ASSERT_TRUE(qgetenv("HOME").startsWith("/proc/")) << "the home is named through a handle";
    std::string downloads;
    for (const FolderSizer::Folder& folder : FolderSizer::folders()) {
        if (folder.key == "downloads") {
            downloads = folder.path;
        }
    }
    ASSERT_FALSE(downloads.empty());
    EXPECT_TRUE(ProgramStarter::openUrl(QUrl::fromLocalFile(QString::fromStdString(downloads))));
    SystemSound::play();
}

// What a program started with `HOME` said, once its starter had quit: its HOME and first argument.
struct Started {
    std::string home;
    std::string argument;
    bool homeLeadsThere = false;
};

// The bytes of a file: URL's path.
std::string pathOf(const std::string& url) {
    const std::string scheme = "file://";
    if (url.rfind(scheme, 0) != 0) {
        return {};
    }
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(url.substr(scheme.size()))).toStdString();
}

bool sameFolder(const std::string& a, const std::string& b) {
    struct stat one {};
    struct stat two {};
    return ::stat(a.c_str(), &one) == 0 && ::stat(b.c_str(), &two) == 0 && S_ISDIR(one.st_mode) &&
           one.st_dev == two.st_dev && one.st_ino == two.st_ino;
}

// The file manager and the sound player outlive the app: they get the home by the bytes the user gave,
// and Downloads by its own name, both still leading there after the app has quit.
TEST_F(HomeBytesTest, ProgramsStartedGetTheHomeAsGiven) {
    const std::string home = homeIn(base.path());
    for (const std::string& path : {home, home + "/Downloads"}) {
        ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    }
    QTemporaryDir records;
    ASSERT_TRUE(records.isValid());
    const QString bin = records.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    // Waits until the starter has quit, then tells what it was given and whether its HOME still leads to
    // the home, as a program the user keeps open would find it.
    const QByteArray standIn = R"sh(#!/bin/sh
name=$(basename "$0")
tries=0
while [ ! -e "$RECORD_DIR/quit" ] && [ $tries -lt 1200 ]; do sleep 0.05; tries=$((tries + 1)); done
if [ -d "$HOME/Downloads" ]; then there=yes; else there=no; fi
printf '%s\0%s\0%s\0' "$HOME" "$1" "$there" > "$RECORD_DIR/$name.part"
mv "$RECORD_DIR/$name.part" "$RECORD_DIR/$name"
)sh";
    for (const char* name : {"xdg-open", "canberra-gtk-play"}) {
        QFile script(bin + '/' + QString::fromLatin1(name));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(standIn);
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QProcessEnvironment environment = program.processEnvironment();
    environment.insert(QStringLiteral("PATH"), bin + ':' + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("RECORD_DIR"), records.path());
    environment.insert(QStringLiteral("HOME_BYTES_STARTER"), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral(R"sh(HOME="$(printf '%s/h\377\376ome' "$HOME_BASE")" exec "$0" "$1")sh"),
                   QCoreApplication::applicationFilePath(),
                   QStringLiteral("--gtest_filter=HomeBytesStarter.ShowsDownloadsAndPlaysTheSound")});
    ASSERT_TRUE(program.waitForFinished(60'000));
    const QByteArray said = program.readAllStandardOutput() + program.readAllStandardError();
    ASSERT_EQ(program.exitCode(), 0) << said.toStdString();
    ASSERT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
    ASSERT_TRUE(QFile(records.filePath(QStringLiteral("quit"))).open(QIODevice::WriteOnly));

    for (const char* name : {"xdg-open", "canberra-gtk-play"}) {
        SCOPED_TRACE(name);
        const QString record = records.filePath(QString::fromLatin1(name));
        const QDeadlineTimer deadline(60'000);
        while (!QFile::exists(record) && !deadline.hasExpired()) {
            QThread::msleep(20);
        }
        const std::vector<std::string> fields = [&] {
            std::vector<std::string> list;
            std::string text = readAll(QFile::encodeName(record).toStdString());
            for (std::size_t start = 0, end = 0; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
                list.push_back(text.substr(start, end - start));
            }
            return list;
        }();
        ASSERT_EQ(fields.size(), 3u) << "the program was not started";
        EXPECT_EQ(fields[0], home);
        EXPECT_EQ(fields[2], "yes") << "its HOME leads nowhere once the app has quit";
        if (std::string_view(name) == "xdg-open") {
            EXPECT_TRUE(sameFolder(pathOf(fields[1]), home + "/Downloads")) << fields[1];
            EXPECT_EQ(fields[1], "file://" + QFile::encodeName(base.path()).toStdString() + "/h%FF%FEome/Downloads");
        }
    }
}

} // namespace
} // namespace halvrick
