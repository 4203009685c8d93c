#include "../model/AppModelFakes.h"
#include "ProgramRun.h"
#include "core/Calendar.h"
#include "core/JsonCoding.h"
#include "core/MachineVitals.h"
#include "core/StatsLedger.h"
#include "core/VitalsLedger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>

namespace halvrick {
namespace {

using testing_support::throwawayEnvironment;

constexpr std::uint64_t GB = 1'000'000'000;

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const std::string& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

json::Json parse(const QByteArray& bytes) {
    return json::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// The real program in a throwaway home under the zone UTC, without a bus. A run may start its wall clock
// (and only that) at another moment through libfaketime.
class FarAheadClockTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef HALVRICK_FAKETIME_LIBRARY
        GTEST_SKIP() << "libfaketime is not installed";
#endif
        fakes::testApplication();
        ASSERT_TRUE(home.isValid() && runtime.isValid());
        ASSERT_TRUE(
            QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_TRUE(QDir().mkpath(folder()));
    }

    QString folder() const {
        return home.filePath(QStringLiteral(".local/share/Halvrick"));
    }

    // Starts the program, waits until its vitals store has written its first sample, quits it and checks
    // that it ended cleanly.
    void runUntilTheFirstSample([[maybe_unused]] const std::optional<QDateTime>& clock) {
        QProcessEnvironment environment = throwawayEnvironment(home.path(), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + runtime.filePath(QStringLiteral("no-bus")));
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
#ifdef HALVRICK_FAKETIME_LIBRARY
        if (clock) {
            testing_support::setWallClock(environment,
                                          clock->toUTC().toString(QStringLiteral("'@'yyyy-MM-dd HH:mm:ss")));
        }
#endif
        const QString vitals = folder() + QStringLiteral("/vitals.json");
        const QByteArray before = readFile(vitals);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(home.path());
        program.start(QStringLiteral(HALVRICK_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(30'000));
        const QDeadlineTimer deadline(120'000);
        while (readFile(vitals) == before && program.state() == QProcess::Running && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            program.waitForFinished(50);
        }
        ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(60'000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }

    // The copies the data folder keeps of `name` from before a prune.
    QStringList keptFromPrunes(const QString& name) const {
        return QDir(folder()).entryList({name + QStringLiteral(".pruned-*")}, QDir::Files);
    }

    QTemporaryDir home;
    QTemporaryDir runtime;
};

// A month of history; the program started on two days two years ahead, then under the right clock: every
// day of the month is still in the data folder, with the figures it had.
TEST_F(FarAheadClockTest, TwoStartsOnWrongDaysLeaveEveryRealDayInTheDataFolder) {
    const Calendar calendar("UTC");
    const QDateTime realNow = QDateTime::currentDateTimeUtc();
    const Date today = Date::since1970(static_cast<double>(realNow.toSecsSinceEpoch()));
    StatsLedger stats;
    VitalsLedger vitals;
    for (int back = 29; back >= 0; --back) {
        const Date day = calendar.addingDays(-back, today);
        stats.addActive(600 + back, day, calendar);
        stats.recordBreakTaken(day, calendar);
        const MachineVitals sample{.date = day,
                                   .memoryTotal = 32 * GB,
                                   .memoryUsed = (6 + back % 4) * GB,
                                   .storageTotal = 500 * GB,
                                   .storageFree = 200 * GB};
        vitals.record(sample, {{"code", "code", 1 * GB}}, 5, calendar);
    }
    const QDateTime ahead(realNow.date().addDays(730), QTime(12, 0), Qt::UTC);
    // The stats ledger books a day only while the person is active, and the program here sees no input:
    // the first wrong day's booking is in the file from the start. The vitals ledger books every sample.
    StatsLedger withWrongDay = stats;
    withWrongDay.addActive(60, Date::since1970(static_cast<double>(ahead.toSecsSinceEpoch())), calendar);
    ASSERT_TRUE(writeFile(folder() + "/stats.json", withWrongDay.toJson().dump()));
    ASSERT_TRUE(writeFile(folder() + "/vitals.json", vitals.toJson().dump()));

    runUntilTheFirstSample(ahead);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(keptFromPrunes("stats.json"), QStringList()) << "the first wrong day prunes nothing";
    runUntilTheFirstSample(ahead.addDays(1));
    ASSERT_FALSE(HasFatalFailure());
    runUntilTheFirstSample(std::nullopt);
    ASSERT_FALSE(HasFatalFailure());

    const std::string key = StatsLedger::dayKey(
        Date::since1970(static_cast<double>(ahead.addDays(1).toSecsSinceEpoch())), calendar);
    const QString suffix = QStringLiteral(".pruned-") + QString::fromStdString(key);
    ASSERT_EQ(keptFromPrunes("stats.json"), QStringList{"stats.json" + suffix});
    ASSERT_EQ(keptFromPrunes("vitals.json"), QStringList{"vitals.json" + suffix});
    const StatsLedger keptStats = StatsLedger::fromJson(parse(readFile(folder() + "/stats.json" + suffix)));
    const VitalsLedger keptVitals =
        VitalsLedger::fromJson(parse(readFile(folder() + "/vitals.json" + suffix)));
    for (const auto& [day, figures] : stats.days) {
        ASSERT_TRUE(keptStats.days.contains(day)) << day;
        EXPECT_EQ(keptStats.days.at(day), figures) << day;
    }
    for (const auto& [day, figures] : vitals.days) {
        ASSERT_TRUE(keptVitals.days.contains(day)) << day;
        EXPECT_EQ(keptVitals.days.at(day), figures) << day;
    }
}

// A full ledger of 400 days up to a Friday, the machine off over the weekend, the program started on
// Monday and Tuesday: the days that go are the weekend's slide, and no copy of either ledger is kept.
TEST_F(FarAheadClockTest, AWeekendAwayKeepsNoCopyOfEitherLedger) {
    const Calendar calendar("UTC");
    const QDateTime realNow = QDateTime::currentDateTimeUtc();
    const Date friday = Date::since1970(
        static_cast<double>(QDateTime(realNow.date().addDays(-4), QTime(12, 0), Qt::UTC).toSecsSinceEpoch()));
    const Date monday = calendar.addingDays(3, friday);
    StatsLedger stats;
    VitalsLedger vitals;
    for (int back = 399; back >= 0; --back) {
        const Date day = calendar.addingDays(-back, friday);
        stats.addActive(600, day, calendar);
        vitals.record({.date = day,
                       .memoryTotal = 32 * GB,
                       .memoryUsed = 6 * GB,
                       .storageTotal = 500 * GB,
                       .storageFree = 200 * GB},
                      {{"code", "code", 1 * GB}}, 5, calendar);
    }
    // The program here sees no input: Monday's activity is in the file from the start.
    stats.addActive(600, monday, calendar);
    ASSERT_TRUE(writeFile(folder() + "/stats.json", stats.toJson().dump()));
    ASSERT_TRUE(writeFile(folder() + "/vitals.json", vitals.toJson().dump()));

    for (const int day : {3, 4}) {
        runUntilTheFirstSample(QDateTime(realNow.date().addDays(-4 + day), QTime(12, 0), Qt::UTC));
        ASSERT_FALSE(HasFatalFailure());
    }

    EXPECT_EQ(keptFromPrunes("stats.json"), QStringList());
    EXPECT_EQ(keptFromPrunes("vitals.json"), QStringList());
    const Date tuesday = calendar.addingDays(1, monday);
    const std::string oldest = StatsLedger::dayKey(calendar.addingDays(-399, tuesday), calendar);
    EXPECT_EQ(StatsLedger::fromJson(parse(readFile(folder() + "/stats.json"))).days.begin()->first, oldest);
    EXPECT_EQ(VitalsLedger::fromJson(parse(readFile(folder() + "/vitals.json"))).days.begin()->first, oldest);
}

} // namespace
} // namespace halvrick
