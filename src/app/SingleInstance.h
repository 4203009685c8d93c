#pragma once

#include <QLockFile>
#include <QString>
#include <optional>

namespace halvrick {

// One interactive instance per user: two would each rewrite stats.json and vitals.json from their own
// memory. The lock is a file the running instance holds, beside the ledgers it protects (a runtime folder
// can differ between two logins of one home); the lock of a process that died is taken over. The session
// bus's name is the second lock (ActivationService::claimName).
class SingleInstance {
public:
    enum class Outcome {
        acquired,
        // Another live process holds the lock: this launch should leave quietly.
        heldByAnother,
        // The lock cannot be made (the folder is missing, read-only or full): the bus's name alone keeps a
        // second copy away, and where there is no bus either, better to run than to refuse to start.
        unavailable,
    };

    explicit SingleInstance(QString lockPath);

    // "halvrick.lock" in the application-support folder, which is made when missing; none when the
    // platform names no such folder.
    static std::optional<QString> defaultLockPath();

    // Never waits. Locking again while held is acquired.
    Outcome tryLock();
    bool isLocked() const { return lock_.isLocked(); }
    const QString& path() const { return path_; }

private:
    QString path_;
    QLockFile lock_;
};

} // namespace halvrick
