#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

namespace halvrick {

// The one way the user's files are read and replaced. A write counts only once its bytes are on disk:
// they go to a temporary file beside the target, "<name>.~" and six of [0-9a-z], which is flushed with
// fdatasync and only then renamed over the target, so a full disk or a write limit leaves the old file
// whole. Reads take regular files only: a FIFO, a device or a link to one would block or never end.
namespace SafeFile {

// Far beyond any ledger or settings file; larger is not ours to load whole.
inline constexpr std::int64_t defaultReadLimit = 64 * 1024 * 1024;

// How a read or a write treats a symlink by the file's name.
enum class Name {
    // The way to a regular file elsewhere: the user may keep a ledger there and link it here.
    followed,
    // Nothing of the app's: the app's own files are never read or written through a link. A read finds
    // it unreadable; a write replaces the link itself and leaves what it points to untouched.
    itself,
};

struct ReadResult {
    enum class Status {
        read,
        // Nothing by that name.
        missing,
        // Something is there but is no regular file, is larger than the limit, or cannot be read.
        unreadable,
    };
    Status status = Status::missing;
    QByteArray bytes;
};

// Never waits: the file is opened without blocking and checked before a byte is read.
ReadResult read(const QString& path, std::int64_t limit = defaultReadLimit, Name name = Name::followed);

// Replaces `path` whole with `bytes`; a symlink to a regular file is written through to its target unless
// `name` is Name::itself. False on any failure, and the file on disk is then as it was. The folder must
// exist. A new file gets the usual permissions; a replaced one keeps its own.
bool write(const QString& path, const QByteArray& bytes, Name name = Name::followed);

// The name of the file whose write would leave `name` as its temporary file; nothing for any other name.
std::optional<std::string_view> temporaryTarget(std::string_view name);

// A temporary file younger than this may belong to a write still under way, in this process or another.
inline constexpr std::chrono::seconds sweepAge{60};

// Whether a file last changed at `modified` has been untouched for `sweepAge` at `now`: never one changed
// after `now`. Exact for any two times the clock and the file system can hold.
bool isPastSweepAge(const timespec& modified, const timespec& now);

// Removes the temporary files that writes cut short (a killed process) left in `folder`: regular files of
// this user, named exactly as write names them, with a single link and untouched for `sweepAge`. Nothing
// else goes, and links are never followed. Returns how many were removed.
int sweepTemporaries(const QString& folder);

} // namespace SafeFile

} // namespace halvrick
