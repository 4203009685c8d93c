#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace halvrick {

// The note of a reset of the ledgers: "<first ledger's name>.reset-unfinished" beside them, naming each
// ledger whose file or kept copies may still hold days from before the reset. It is written, flushed,
// before the reset changes anything, so that a reset cut short (a kill, a power cut) is finished by the
// next load: a ledger the note names loads empty and loses every copy it kept. A ledger leaves the note
// once its copies are gone and its emptied file is on disk (LedgerFile does both): the note is rewritten,
// flushed, without it, and goes with the last one. What was written since the reset is read from the note
// alone, never from file times, which a clock set back misleads.
//
// The note is the app's own file, in the ledgers' folder itself: it is never read or written through a
// link. A link there names nothing, and writing the note replaces it, a FIFO or an empty folder, leaving
// what a link points to untouched; a folder that holds anything refuses the note.
//
// Notes of older versions have no heading line and named each ledger of the reset until the reset was
// whole (an empty one names the ledger its own name does). For them a ledger counts as written since when
// its file was last changed after the note, the only record they keep; the first load that finds one
// rewrites it in the present form, so that this is judged once.
//
// Loads use it on the main thread, writes on the ledgers' writer thread; reading and rewriting a note are
// serialised within the process, and one copy of the program runs at a time.
class ResetNote {
public:
    // Writes, flushed, the note of a reset of the ledgers at `paths` (one folder; the note goes beside the
    // first). Nothing when it could not be written; the warning says why, and nothing was changed.
    static std::optional<ResetNote> write(const QStringList& paths);

    // The notes beside the ledger at `path` that name it; a note that cannot be read names nothing.
    static std::vector<ResetNote> naming(const QString& path);

    const QString& path() const { return path_; }

    // Takes the ledger named `ledgerName` out of the note: rewritten, flushed, without it, or removed, its
    // removal flushed, when it was the last. Why the note still names it when it does; a note that is gone
    // names nothing.
    std::optional<QString> strike(const QString& ledgerName) const;

private:
    explicit ResetNote(QString path) : path_(std::move(path)) {}

    QString path_;
};

} // namespace halvrick
