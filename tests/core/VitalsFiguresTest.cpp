/*
 * Checks the stateless helpers of VitalsFigures: a clamped ratio, the pressure and swap labels,
 * the storage-full test, the summary of what changed between two samples, and the day-over-day
 * notes for total and per-app memory. Each test feeds fixed numbers and compares the exact text or
 * value.
 */
#include "core/VitalsFigures.h"

#include <gtest/gtest.h>
#include <limits>

namespace halvrick {
namespace {

// Negative amounts in the expected texts start with the Unicode minus sign, not an ASCII hyphen.
const std::string minus = "\u2212";

// Only storage varies here; memory is fixed at 8 of 16 GiB, so it plays no part in the storage
// check.
MachineVitals storage(std::uint64_t total, std::uint64_t free) {
    return MachineVitals{.date = Date::since1970(0),
                         .memoryTotal = 16ull << 30,
                         .memoryUsed = 8ull << 30,
                         .memoryCached = 0,
                         .swapUsed = 0,
                         .pressure = MemoryPressure::normal,
                         .storageTotal = total,
                         .storageFree = free};
}

TEST(VitalsFiguresTest, FractionIsEmptyForAnEmptyWholeAndNeverBeyondFull) {
    EXPECT_EQ(VitalsFigures::fraction(0, 0), 0);
    EXPECT_EQ(VitalsFigures::fraction(5, 0), 0);
    EXPECT_EQ(VitalsFigures::fraction(1, 4), 0.25);
    EXPECT_EQ(VitalsFigures::fraction(4, 4), 1);
    // A racy sample may hold more used than total.
    EXPECT_EQ(VitalsFigures::fraction(9, 4), 1);
}

TEST(VitalsFiguresTest, PressureAndSwapTexts) {
    EXPECT_EQ(VitalsFigures::pressureText(MemoryPressure::normal), "pressure normal");
    EXPECT_EQ(VitalsFigures::pressureText(MemoryPressure::warning), "pressure warning");
    EXPECT_EQ(VitalsFigures::pressureText(MemoryPressure::critical), "pressure critical");
    EXPECT_EQ(VitalsFigures::swapText(0), "none");
    // Even a single byte is written with one decimal.
    EXPECT_EQ(VitalsFigures::swapText(1), "1.0 B");
    EXPECT_EQ(VitalsFigures::swapText(1536ull << 20), "1.5 GB");
}

TEST(VitalsFiguresTest, StorageIsNearlyFullFromNinetyPercent) {
    // A total of 1000 with 100 free is exactly 90 % used and counts; 101 free is 89.9 % used and
    // does not. A zero total never counts.
    EXPECT_TRUE(VitalsFigures::isStorageNearlyFull(storage(1000, 100)));
    EXPECT_FALSE(VitalsFigures::isStorageNearlyFull(storage(1000, 101)));
    EXPECT_TRUE(VitalsFigures::isStorageNearlyFull(storage(1000, 0)));
    EXPECT_FALSE(VitalsFigures::isStorageNearlyFull(storage(0, 0)));
}

TEST(VitalsFiguresTest, ChangeTextNamesOnlyWhatMoved) {
    EXPECT_EQ(VitalsFigures::changeText({0, 0, 0}), "Nothing much changed.");
    EXPECT_EQ(VitalsFigures::changeText({0, 5ll << 20, 0}), "Swap +5.0 MB");
    // Memory and swap read in 1024-based units (1288490189 / 2^30 ≈ 1.2), while free space reads
    // in 1000-based units (3.4e9 / 1e9 = 3.4).
    EXPECT_EQ(VitalsFigures::changeText({1288490189, 0, -3'400'000'000}),
              "Memory +1.2 GB · Free " + minus + "3.4 GB");
    EXPECT_EQ(VitalsFigures::changeText({-(1ll << 30), 1024, 2'000'000'000}),
              "Memory " + minus + "1.0 GB · Swap +1.0 KB · Free +2.0 GB");
}

TEST(VitalsFiguresTest, DeltaNoteFromOneHundredMillionBytesEitherWay) {
    // A change of 100,000,000 bytes prints as 95.4 MB (1e8 / 2^20 ≈ 95.37); a change of 99,999,999
    // either way gives no note.
    EXPECT_EQ(VitalsFigures::deltaNote(600'000'000, 500'000'000), "+95.4 MB since yesterday");
    EXPECT_EQ(VitalsFigures::deltaNote(599'999'999, 500'000'000), std::nullopt);
    EXPECT_EQ(VitalsFigures::deltaNote(400'000'000, 500'000'000), minus + "95.4 MB since yesterday");
    EXPECT_EQ(VitalsFigures::deltaNote(400'000'001, 500'000'000), std::nullopt);
    EXPECT_EQ(VitalsFigures::deltaNote(512ull << 20, 0), "+512 MB since yesterday");
    // The whole 0 − max difference must still produce a note.
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    EXPECT_TRUE(VitalsFigures::deltaNote(0, most).has_value());
}

TEST(VitalsFiguresTest, AppNoteNeedsAPeakAboveZeroYesterday) {
    const std::map<std::string, std::uint64_t> peaks{{"firefox", 2ull << 30}, {"idle", 0}};
    EXPECT_EQ(VitalsFigures::appNote("firefox", 3ull << 30, peaks), "+1.0 GB since yesterday");
    // A rise of only 1000 bytes is too small to note.
    EXPECT_EQ(VitalsFigures::appNote("firefox", (2ull << 30) + 1000, peaks), std::nullopt);
    EXPECT_EQ(VitalsFigures::appNote("idle", 3ull << 30, peaks), std::nullopt);
    EXPECT_EQ(VitalsFigures::appNote("new", 3ull << 30, peaks), std::nullopt);
}

} // namespace
} // namespace halvrick
