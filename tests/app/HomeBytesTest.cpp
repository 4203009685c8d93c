#include "../model/AppModelFakes.h"
#include "EndProcess.h"
#include "ProgramRun.h"
#include "core/StatsLedger.h"
#include "sampling/SystemTimeSource.h"

#include <QFile>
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

} // namespace
} // namespace halvrick
