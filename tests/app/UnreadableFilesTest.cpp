#include "../model/StoreTestSupport.h"
#include "ProgramRun.h"
#include "TestApplication.h"
#include "core/JsonCoding.h"
#include "core/StatsLedger.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace halvrick {
namespace {

using namespace testing_support;

// The ledger in the file, or none while the file is missing or does not decode.
std::optional<StatsLedger> ledgerIn(const QString& path) {
    if (!QFile::exists(path)) {
        return std::nullopt;
    }
    const QByteArray bytes = readBytes(path);
    try {
        return StatsLedger::fromJson(
            json::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    } catch (const Error&) {
        return std::nullopt;
    }
}

// The program started on settings nested a million levels deep, which once ended it on its stack at every
// start, and on a ledger of brackets up to the read limit, which once took gigabytes to refuse.
TEST(UnreadableFilesTest, FilesNestedPastTheBoundAreMovedAsideWithTheirBytesAndTheProgramRuns) {
    testApplication();
    QTemporaryDir home;
    QTemporaryDir runtime;
    QTemporaryDir work;
    ASSERT_TRUE(home.isValid() && runtime.isValid() && work.isValid());
    ASSERT_TRUE(
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString settingsFolder = home.path() + "/.config/Halvrick";
    const QString ledgerFolder = home.path() + "/.local/share/Halvrick";
    const QByteArray settings = R"({"hasCompletedFirstRun": true, "pad": )" + QByteArray(1'000'000, '[') +
                                QByteArray(1'000'000, ']') + "}";
    const QByteArray ledger = R"({"days": {}, "pad": )" + QByteArray(50'000'000, '[');
    writeBytes(settingsFolder + "/defaults.json", settings);
    writeBytes(ledgerFolder + "/stats.json", ledger);

    QProcess program;
    program.setProcessEnvironment(throwawayEnvironment(home.path(), runtime.path()));
    program.setWorkingDirectory(work.path());
    program.start(QStringLiteral(HALVRICK_PROGRAM),
                  {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(program.waitForStarted(30'000));
    // The first save runs from the event loop, so the program is up and listens for its end.
    const QDeadlineTimer deadline(60'000);
    while (!ledgerIn(ledgerFolder + "/stats.json") && program.state() == QProcess::Running &&
           !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        program.waitForFinished(50);
    }
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    ASSERT_TRUE(ledgerIn(ledgerFolder + "/stats.json")) << "no ledger saved";

    const QStringList settingsAside = filesSetAside(settingsFolder);
    const QStringList ledgersAside = filesSetAside(ledgerFolder);
    ASSERT_EQ(settingsAside.size(), 1);
    ASSERT_EQ(ledgersAside.size(), 1);
    EXPECT_TRUE(settingsAside[0].startsWith("defaults.json.unreadable-")) << settingsAside[0].toStdString();
    EXPECT_TRUE(ledgersAside[0].startsWith("stats.json.unreadable-")) << ledgersAside[0].toStdString();
    EXPECT_TRUE(readBytes(settingsFolder + "/" + settingsAside[0]) == settings);
    EXPECT_TRUE(readBytes(ledgerFolder + "/" + ledgersAside[0]) == ledger);

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30'000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(ledgerIn(ledgerFolder + "/stats.json")) << "saved on the way out";
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(errors.count("moved it aside"), 2) << errors.toStdString();
}

} // namespace
} // namespace halvrick
