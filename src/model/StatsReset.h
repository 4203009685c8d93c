#pragma once

namespace halvrick {

// What a reset of the stats came to (AppModel::resetStats), for Settings to say under its button.
enum class StatsReset {
    // Both ledgers are empty on disk, and no copy of their history is left.
    done,
    // The data folder refused the reset's note: nothing changed, in memory or on disk.
    refused,
    // The note is on disk and the ledgers are empty in memory, but the folder refused a later step: the old
    // history stays on disk until a later save or start finishes the reset, as the note promises.
    unfinished,
};

} // namespace halvrick
