#include "app/ActivationService.h"

#include "../model/AppModelFakes.h"
#include "PrivateBus.h"
#include "ProgramRun.h"
#include "app/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace halvrick {
namespace {

using testing_support::ProgramRun;
using testing_support::runProgram;
using testing_support::throwawayEnvironment;
using Claim = ActivationService::Claim;

const QString askedLine = QString::fromLatin1(ActivationService::askedLine) + '\n';
const QString alreadyRunningLine = QString::fromLatin1(ActivationService::alreadyRunningLine) + '\n';

// Handles events until `done` holds, for up to a minute; the loaded machine of a full test run is slow.
template <typename Condition> bool eventually(Condition done) {
    const QDeadlineTimer deadline(60'000);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class ActivationServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakes::testApplication();
        ASSERT_TRUE(home.isValid() && runtime.isValid());
        ASSERT_TRUE(
            QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start: " << bus.problem().toStdString();
        connection = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("activation-test")));
        ASSERT_TRUE(connection->isConnected());
    }

    void TearDown() override {
        connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("activation-test"));
    }

    // Where the program keeps its ledgers and its lock in the throwaway home.
    QString dataFolder() const { return home.filePath(".local/share/Halvrick"); }

    QProcessEnvironment environment(const std::optional<QString>& busAddress) const {
        QProcessEnvironment env = throwawayEnvironment(home.path(), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   busAddress.value_or(QStringLiteral("unix:path=") + runtime.filePath("no-bus")));
        return env;
    }

    bool nameOnBus() const {
        return connection->interface()->isServiceRegistered(
            QString::fromLatin1(ActivationService::serviceName));
    }

    // This process stands in for a running copy: it holds the lock where the program looks for it.
    std::unique_ptr<SingleInstance> holdTheLock() {
        const QString folder = home.filePath(".local/share/Halvrick");
        EXPECT_TRUE(QDir().mkpath(folder));
        auto lock = std::make_unique<SingleInstance>(folder + "/halvrick.lock");
        EXPECT_EQ(lock->tryLock(), SingleInstance::Outcome::acquired);
        return lock;
    }

    QTemporaryDir home;
    QTemporaryDir runtime;
    PrivateBus bus;
    std::unique_ptr<QDBusConnection> connection;
};

// Only one process on a bus can own the name: a second claim finds it held, and once its owner is gone the
// next claim takes it. Off the bus nothing is known.
TEST_F(ActivationServiceTest, TheNameIsTakenByOneServiceOnTheBusAtATime) {
    auto first = std::make_unique<ActivationService>(*connection);
    EXPECT_EQ(first->claimName(), Claim::taken);
    EXPECT_EQ(first->claimName(), Claim::taken) << "claimed again by its owner";
    EXPECT_TRUE(nameOnBus());
    {
        ActivationService second(bus.connect(QStringLiteral("activation-second")));
        EXPECT_EQ(second.claimName(), Claim::heldByAnother);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("activation-second"));

    first.reset();
    connection.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("activation-test"));
    {
        ActivationService next(bus.connect(QStringLiteral("activation-next")));
        EXPECT_TRUE(eventually([&next] { return next.claimName() == Claim::taken; }));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("activation-next"));

    ActivationService offTheBus(QDBusConnection(QStringLiteral("no such connection")));
    EXPECT_EQ(offTheBus.claimName(), Claim::unknown);
}

TEST_F(ActivationServiceTest, ALaterStartAsksTheRunningCopyToShowItselfSaysSoAndLeaves) {
    const auto lock = holdTheLock();
    ActivationService service(*connection);
    int activations = 0;
    service.setOnActivate([&activations] { ++activations; });
    ASSERT_EQ(service.claimName(), Claim::taken);

    const ProgramRun run = runProgram({}, environment(bus.address()), home.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, askedLine);
    EXPECT_EQ(activations, 1);
}

// No bus, or a running copy that is not on this one (another login's): the start cannot ask, says that
// Halvrick runs already and leaves all the same.
TEST_F(ActivationServiceTest, ALaterStartThatCannotAskSaysHalvrickIsAlreadyRunning) {
    const auto lock = holdTheLock();
    for (const std::optional<QString>& address : {std::optional<QString>(), std::optional(bus.address())}) {
        const ProgramRun run = runProgram({}, environment(address), home.path());
        EXPECT_EQ(run.exitCode, 0) << address.value_or("no bus").toStdString();
        EXPECT_EQ(run.output, alreadyRunningLine) << address.value_or("no bus").toStdString();
    }
}

// The name is taken before the interface is built, so a start right behind the first one may ask before
// there is anything to show: the request waits for it.
TEST_F(ActivationServiceTest, AnActivationBeforeTheHandlerIsSetIsHandedOverOnce) {
    ActivationService service(*connection);
    ASSERT_EQ(service.claimName(), Claim::taken);
    {
        QDBusConnection caller = bus.connect(QStringLiteral("activation-caller"));
        const QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(ActivationService::serviceName),
            QString::fromLatin1(ActivationService::objectPath),
            QString::fromLatin1(ActivationService::interfaceName), QStringLiteral("Activate"));
        QDBusPendingCall pending = caller.asyncCall(call);
        ASSERT_TRUE(eventually([&pending] { return pending.isFinished(); }));
        EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("activation-caller"));
    int first = 0;
    service.setOnActivate([&first] { ++first; });
    EXPECT_EQ(first, 1);
    int second = 0;
    service.setOnActivate([&second] { ++second; });
    EXPECT_EQ(second, 0) << "an activation is handed over once";
}

// Two copies of the real program on one bus: the second finds the first holding the lock and its name on
// the bus, asks it and leaves; the first goes on running and quits cleanly later.
TEST_F(ActivationServiceTest, TheSecondOfTwoRealStartsHandsOverToTheFirst) {
    QProcess first;
    first.setProcessEnvironment(environment(bus.address()));
    first.setWorkingDirectory(home.path());
    first.start(QStringLiteral(HALVRICK_PROGRAM), {});
    ASSERT_TRUE(first.waitForStarted(30'000));
    ASSERT_TRUE(eventually([&] { return nameOnBus() || first.state() == QProcess::NotRunning; }));
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();

    const ProgramRun second = runProgram({}, environment(bus.address()), home.path());
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.output, askedLine);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(60'000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(eventually([this] { return !nameOnBus(); })) << "the name goes with the copy that held it";
}

// Makes the folder given as $0 read-only where it stands, in the mount namespace of the shell that runs it.
const QString mountReadOnly = QStringLiteral(R"(mount --bind -o ro "$0" "$0")");

// The data folder refuses every write, so that no lock file can be made there: read-only to this user and,
// for the superuser, whom permissions do not bind, mounted read-only in a mount namespace of each program's
// own.
class RefusingDataFolderTest : public ActivationServiceTest {
protected:
    void SetUp() override {
        ActivationServiceTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        if (!superuser) {
            ASSERT_TRUE(QFile::setPermissions(dataFolder(), QFile::ReadOwner | QFile::ExeOwner));
        } else if (QProcess::execute(QStringLiteral("unshare"),
                                     {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                      QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                                      mountReadOnly, dataFolder()}) != 0) {
            GTEST_SKIP() << "no mount namespace to make the data folder read-only in";
        }
    }

    void TearDown() override {
        writable();
        ActivationServiceTest::TearDown();
    }

    // The folder takes writes again, for the starts made from here on.
    void writable() {
        QFile::setPermissions(dataFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        refusing = false;
    }

    // Starts the program on the test's bus; it runs on in the background.
    std::unique_ptr<QProcess> start() const {
        auto program = std::make_unique<QProcess>();
        program->setProcessEnvironment(environment(bus.address()));
        program->setWorkingDirectory(home.path());
        if (superuser && refusing) {
            program->start(QStringLiteral("unshare"),
                           {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                            QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                            mountReadOnly + QStringLiteral(R"( && exec "$1")"), dataFolder(),
                            QStringLiteral(HALVRICK_PROGRAM)});
        } else {
            program->start(QStringLiteral(HALVRICK_PROGRAM), {});
        }
        EXPECT_TRUE(program->waitForStarted(30'000));
        return program;
    }

    // Waits for the program to end, for up to a minute, handling this process's events meanwhile.
    static ProgramRun finish(QProcess& program) {
        EXPECT_TRUE(eventually([&program] {
            program.waitForFinished(10);
            return program.state() == QProcess::NotRunning;
        })) << "the program did not end";
        ProgramRun run;
        run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        run.output = QString::fromUtf8(program.readAllStandardOutput());
        run.errors = QString::fromUtf8(program.readAllStandardError());
        return run;
    }

    // Ends a copy that runs, which then leaves cleanly.
    static void quit(QProcess& program) {
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(60'000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }

    const bool superuser = ::geteuid() == 0;
    bool refusing = true;
};

// The first copy runs without a lock file; a second start, which cannot make one either, finds it by its
// name on the bus, asks it to show itself and leaves.
TEST_F(RefusingDataFolderTest, ASecondStartHandsOverToTheCopyThatRunsWithoutALock) {
    const auto first = start();
    ASSERT_TRUE(eventually([&] { return nameOnBus() || first->state() == QProcess::NotRunning; }));
    ASSERT_EQ(first->state(), QProcess::Running) << first->readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + "/halvrick.lock")) << "the folder took a lock after all";

    const auto second = start();
    const ProgramRun run = finish(*second);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output.toStdString(), askedLine.toStdString());
    EXPECT_EQ(first->state(), QProcess::Running);
    quit(*first);
}

// Once the folder takes writes again, a start that makes the lock file still finds the copy that runs
// without one on the bus, and hands over to it; the lock goes with it.
TEST_F(RefusingDataFolderTest, AStartThatTakesTheLockHandsOverToACopyThatRunsWithoutOne) {
    const auto first = start();
    ASSERT_TRUE(eventually([&] { return nameOnBus() || first->state() == QProcess::NotRunning; }));
    ASSERT_EQ(first->state(), QProcess::Running) << first->readAllStandardError().toStdString();

    writable();
    const auto later = start();
    const ProgramRun run = finish(*later);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output.toStdString(), askedLine.toStdString());
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + "/halvrick.lock"));
    EXPECT_EQ(first->state(), QProcess::Running);
    quit(*first);
}

// Two starts at once, neither able to make the lock file: the name goes to one, which runs; the other
// hands over to it and leaves. The one that runs may still be starting and answer only after the other
// stopped waiting, which then says that Halvrick is already running.
TEST_F(RefusingDataFolderTest, TwoStartsAtOnceRunOneCopy) {
    const auto one = start();
    const auto other = start();
    ASSERT_TRUE(eventually(
        [&] { return one->state() == QProcess::NotRunning || other->state() == QProcess::NotRunning; }));
    QProcess& left = one->state() == QProcess::NotRunning ? *one : *other;
    QProcess& running = &left == one.get() ? *other : *one;
    const ProgramRun run = finish(left);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.output == askedLine || run.output == alreadyRunningLine) << run.output.toStdString();
    ASSERT_EQ(running.state(), QProcess::Running) << running.readAllStandardError().toStdString();
    EXPECT_TRUE(nameOnBus());
    quit(running);
}

} // namespace
} // namespace halvrick
