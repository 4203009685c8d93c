#include "storage/ProgramStarter.h"

#include "storage/StorageLog.h"
#include "storage/XdgPaths.h"

#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace halvrick::ProgramStarter {

namespace {

bool isUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

// Pointers into `strings` as exec wants them, ending in a null.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> list;
    for (std::string& text : strings) {
        list.push_back(text.data());
    }
    list.push_back(nullptr);
    return list;
}

// Runs `path` in a grandchild, so that nothing is left to wait for: it belongs to no one once this
// returns. In the children only calls that are safe after fork are made: everything they use is built
// before.
bool spawn(std::vector<std::string> arguments, std::vector<std::string> environment) {
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    // Tells this process why the program could not be run; closed unwritten when exec succeeds.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            // Its own session, so that a signal to this one's group does not reach it, with the signals
            // this process blocks or ignores back to normal.
            ::setsid();
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGPIPE, SIG_DFL);
            ::execve(argv[0], argv.data(), envp.data());
        }
        const int error = errno;
        if (grandchild != 0 && grandchild != -1) {
            ::_exit(0);
        }
        [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    bool started = false;
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        int error = 0;
        ssize_t got = 0;
        while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        started = got == 0;
        if (!started) {
            qCWarning(storageLog).noquote() << "could not start" << QFile::decodeName(argv[0]) << ":"
                                            << (got == static_cast<ssize_t>(sizeof error) ? std::strerror(error) : "no report");
        }
    }
    ::close(report[0]);
    return started;
}

} // namespace

bool start(const QString& program, const QStringList& arguments) {
    const QString path = program.contains('/') ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        return false;
    }
    std::vector<std::string> list{XdgPaths::givenPath(path).toStdString()};
    for (const QString& argument : arguments) {
        list.push_back(argument.toLocal8Bit().toStdString());
    }
    return spawn(std::move(list), XdgPaths::givenEnvironment());
}

QByteArray givenUrl(const QUrl& url) {
    if (!url.isLocalFile()) {
        return url.toEncoded();
    }
    const QByteArray path = XdgPaths::givenPath(url.toLocalFile());
    QByteArray encoded = "file://";
    for (const char c : path) {
        if (isUnreserved(c)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0').toUpper();
        }
    }
    return encoded;
}

bool openUrl(const QUrl& url) {
    const std::string given = givenUrl(url).toStdString();
    for (const auto& [opener, verb] : {std::pair{"xdg-open", ""}, std::pair{"gio", "open"}}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(opener));
        if (path.isEmpty()) {
            continue;
        }
        std::vector<std::string> arguments{XdgPaths::givenPath(path).toStdString()};
        if (*verb) {
            arguments.emplace_back(verb);
        }
        arguments.push_back(given);
        return spawn(std::move(arguments), XdgPaths::givenEnvironment());
    }
    return false;
}

} // namespace halvrick::ProgramStarter
