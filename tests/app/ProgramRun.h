#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace halvrick::testing_support {

struct ProgramRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

// The environment of a start in a throwaway home: no display, no desktop folders of the user's own,
// `runtime` as the runtime folder.
inline QProcessEnvironment throwawayEnvironment(const QString& home, const QString& runtime) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
          "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "DBUS_SESSION_BUS_ADDRESS",
          "HALVRICK_LOG", "HALVRICK_PEEK", "HALVRICK_DEBUG"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return environment;
}

#ifdef HALVRICK_FAKETIME_LIBRARY
// Starts the wall clock of a program run with `environment` at `moment` ("@yyyy-MM-dd HH:mm:ss", as
// libfaketime reads it), in the program itself: a wrapper process would leave it behind when ended. Timers
// keep the machine's pace.
inline void setWallClock(QProcessEnvironment& environment, const QString& moment) {
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(HALVRICK_FAKETIME_LIBRARY));
    environment.insert(QStringLiteral("FAKETIME"), moment);
    environment.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
    // A sanitized build would refuse a library loaded ahead of its runtime, and clang's allocator, timing
    // its returns of memory, would ask the faked clock for the time with its lock held: libfaketime's first
    // look-up allocates, and waits for that lock for ever.
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (sanitizer.isEmpty() ? QString() : sanitizer + ':') +
                           QStringLiteral("verify_asan_link_order=0:allocator_release_to_os_interval_ms=-1"));
}
#endif

// Runs the real program to its end. Events of this process are handled meanwhile, so that it can answer
// the program on the bus.
inline ProgramRun runProgram(const QStringList& arguments, const QProcessEnvironment& environment,
                             const QString& workingDirectory) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(HALVRICK_PROGRAM), arguments);
    EXPECT_TRUE(process.waitForStarted(30'000));
    const QDeadlineTimer deadline(120'000);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        process.waitForFinished(10);
    }
    EXPECT_EQ(process.state(), QProcess::NotRunning) << "the program did not end";
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    ProgramRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace halvrick::testing_support
