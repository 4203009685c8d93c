#include "../model/AppModelFakes.h"
#include "EndProcess.h"
#include "ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace halvrick {
namespace {

using testing_support::throwawayEnvironment;

// The days the vitals ledger in `home` holds, one line each; empty while it holds none or is not written yet.
std::string vitalsDays(const QString& home) {
    QFile file(QDir(home).filePath(".local/share/Halvrick/vitals.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QStringList days =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("days")).toObject().keys();
    return days.join('\n').toStdString();
}

// The real program under a clock set far outside what system_clock counts books its first sample on the
// nearest day that clock holds; one in range books its own day.
TEST(WallClockRangeTest, TheProgramBooksTheNearestDayItsClockHolds) {
    fakes::testApplication();
#ifndef HALVRICK_FAKETIME_LIBRARY
    GTEST_SKIP() << "libfaketime is not installed";
#else
    struct Case {
        const char* clock;
        std::string day;
    };
    const Case cases[] = {
        {"9999-12-31 12:00:00", "2262-04-11"},
        {"1500-01-01 12:00:00", "1677-09-21"},
        {"2100-06-15 12:00:00", "2100-06-15"},
    };
    for (const Case& c : cases) {
        QTemporaryDir home;
        QTemporaryDir runtime;
        ASSERT_TRUE(
            QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment environment = throwawayEnvironment(home.path(), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + runtime.filePath("no-bus"));
        testing_support::setWallClock(environment, QStringLiteral("@") + QString::fromLatin1(c.clock));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(home.path());
        program.start(QStringLiteral(HALVRICK_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(30'000)) << c.clock;
        const QDeadlineTimer deadline(60'000);
        while (vitalsDays(home.path()).empty() && program.state() == QProcess::Running &&
               !deadline.hasExpired()) {
            program.waitForFinished(20);
        }
        EXPECT_EQ(vitalsDays(home.path()), c.day)
            << c.clock << ": " << program.readAllStandardError().toStdString();
        endProcess(program);
    }
#endif
}

} // namespace
} // namespace halvrick
