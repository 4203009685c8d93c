/*
 * Checks how a raw level maps to a MemoryPressure, the shares and tight flags derived from a
 * MachineVitals sample, the signed change from a VitalsSnapshot to a later sample, and the JSON
 * form of both types. A snapshot keeps only the date, used memory, swap, pressure and free
 * storage. clamped() caps figures at their totals before a snapshot is taken from them. Decoding
 * never clamps, yet the derived figures stay in range. The JSON readers refuse a wrong type, sign,
 * fraction, unknown pressure or missing key, and ignore extra keys.
 */
#include "core/MachineVitals.h"

#include "core/Error.h"

#include <gtest/gtest.h>
#include <limits>

namespace halvrick {
namespace {

// A fixed sample time in seconds since the reference date; the round-trip test expects it to
// encode as exactly 800000000.0.
const Date at = Date::sinceReference(800'000'000);

TEST(MemoryPressureTest, LevelsAndRawValues) {
    // Levels at or below 1, negatives included, read as normal; 2 and 3 read as warning; 4 and up
    // read as critical, up to the largest 32-bit value.
    const std::pair<int, MemoryPressure> levels[] = {
        {-3, MemoryPressure::normal},  {0, MemoryPressure::normal},
        {1, MemoryPressure::normal},   {2, MemoryPressure::warning},
        {3, MemoryPressure::warning},  {4, MemoryPressure::critical},
        {5, MemoryPressure::critical}, {std::numeric_limits<std::int32_t>::max(), MemoryPressure::critical},
    };
    for (const auto& [level, expected] : levels) {
        EXPECT_EQ(memoryPressureFromLevel(level), expected) << level;
    }
    // Raw values are stricter than levels: only 1, 2 and 4 map to a pressure, and 0, 3, 5 or -1
    // give nullopt rather than the nearest level.
    EXPECT_EQ(memoryPressureFromRaw(1), MemoryPressure::normal);
    EXPECT_EQ(memoryPressureFromRaw(2), MemoryPressure::warning);
    EXPECT_EQ(memoryPressureFromRaw(4), MemoryPressure::critical);
    for (const int raw : {0, 3, 5, -1}) {
        EXPECT_EQ(memoryPressureFromRaw(raw), std::nullopt) << raw;
    }
    // The pressures compare in order of severity, so callers can rank two pressures with < or >=.
    EXPECT_LT(MemoryPressure::normal, MemoryPressure::warning);
    EXPECT_LT(MemoryPressure::warning, MemoryPressure::critical);
}

TEST(MachineVitalsTest, ClampedKeepsEachFigureWithinItsTotal) {
    // Used and cached memory both exceed the 1000-byte total, and free storage exceeds its
    // 500-byte total, so clamped() must cap all three; swap has no total and stays at 7.
    const MachineVitals v = MachineVitals{.date = at,
                                          .memoryTotal = 1000,
                                          .memoryUsed = 1500,
                                          .memoryCached = 2000,
                                          .swapUsed = 7,
                                          .pressure = MemoryPressure::warning,
                                          .storageTotal = 500,
                                          .storageFree = 900}
                                .clamped();
    EXPECT_EQ(v.memoryUsed, 1000u);
    EXPECT_EQ(v.memoryCached, 1000u);
    // After capping, used equals total, so free memory is 1000 - 1000 = 0 and the share is 1000 /
    // 1000 = 1.0.
    EXPECT_EQ(v.memoryFree(), 0u);
    EXPECT_EQ(v.memoryFraction(), 1.0);
    EXPECT_EQ(v.storageFree, 500u);
    EXPECT_EQ(v.storageUsed(), 0u);
    EXPECT_EQ(v.swapUsed, 7u);
    EXPECT_TRUE(v.isMemoryTight());
    // The snapshot carries the capped used memory and free storage, not the raw 1500 and 900.
    EXPECT_EQ(v.snapshot(), VitalsSnapshot(at, 1000, 7, MemoryPressure::warning, 500));
}

TEST(MachineVitalsTest, StorageShares) {
    // With every total at zero the shares come back as 0 instead of a division by zero, and
    // neither memory nor storage counts as tight.
    const MachineVitals none{.date = at,
                             .memoryTotal = 0,
                             .memoryUsed = 0,
                             .memoryCached = 0,
                             .swapUsed = 0,
                             .pressure = MemoryPressure::normal,
                             .storageTotal = 0,
                             .storageFree = 0};
    EXPECT_FALSE(none.hasStorage());
    EXPECT_EQ(none.storageUsed(), 0u);
    EXPECT_EQ(none.storageFraction(), 0.0);
    EXPECT_FALSE(none.isStorageTight());
    EXPECT_EQ(none.memoryFraction(), 0.0);
    EXPECT_FALSE(none.isMemoryTight());

    const MachineVitals tight{.date = at,
                              .memoryTotal = 8,
                              .memoryUsed = 2,
                              .memoryCached = 1,
                              .swapUsed = 0,
                              .pressure = MemoryPressure::normal,
                              .storageTotal = 1000,
                              .storageFree = 100};
    // 900 of 1000 bytes used is a share of 0.9, and that share already counts as tight, so the
    // bound is inclusive.
    EXPECT_TRUE(tight.hasStorage());
    EXPECT_EQ(tight.storageUsed(), 900u);
    EXPECT_DOUBLE_EQ(tight.storageFraction(), 0.9);
    EXPECT_TRUE(tight.isStorageTight());
    // Free memory is total minus used, 8 - 2 = 6, with cached memory not subtracted; the share is
    // 2 / 8 = 0.25.
    EXPECT_EQ(tight.memoryFree(), 6u);
    EXPECT_EQ(tight.memoryFraction(), 0.25);

    const MachineVitals roomy{.date = at,
                              .memoryTotal = 8,
                              .memoryUsed = 2,
                              .memoryCached = 1,
                              .swapUsed = 0,
                              .pressure = MemoryPressure::normal,
                              .storageTotal = 1000,
                              .storageFree = 101};
    // One more free byte gives 899 / 1000 = 0.899, just under the bound, so storage is not tight.
    EXPECT_FALSE(roomy.isStorageTight());
}

TEST(MachineVitalsTest, ChangeIsSignedFromSnapshotToSample) {
    const VitalsSnapshot earlier(at, 5'000, 0, MemoryPressure::normal, 9'000'000'000);
    const MachineVitals now{.date = at + 60,
                            .memoryTotal = 10'000,
                            .memoryUsed = 3'000,
                            .memoryCached = 0,
                            .swapUsed = 100,
                            .pressure = MemoryPressure::normal,
                            .storageTotal = 10'000'000'000,
                            .storageFree = 6'000'000'000};
    // Each field is the sample minus the snapshot: memory 3000 - 5000 = -2000, swap 100 - 0 = 100,
    // and free storage 6e9 - 9e9 = -3e9.
    EXPECT_EQ(VitalsChange::between(earlier, now), (VitalsChange{-2'000, 100, -3'000'000'000}));

    const VitalsSnapshot huge(at, 0, 0, MemoryPressure::normal, 0);
    const MachineVitals big{.date = at,
                            .memoryTotal = ~0ull,
                            .memoryUsed = ~0ull >> 1,
                            .memoryCached = 0,
                            .swapUsed = 0,
                            .pressure = MemoryPressure::normal,
                            .storageTotal = 0,
                            .storageFree = 0};
    // An unsigned used figure of 2^63 - 1 measured against 0 is the largest int64 difference, and
    // the signed result must hold it exactly.
    EXPECT_EQ(VitalsChange::between(huge, big).memoryUsed, std::numeric_limits<std::int64_t>::max());
}

TEST(MachineVitalsTest, JsonRoundTripKeepsUnclampedValues) {
    MachineVitals v{.date = at,
                    .memoryTotal = 16ull << 30,
                    .memoryUsed = 4ull << 30,
                    .memoryCached = 1ull << 30,
                    .swapUsed = 600'000'000,
                    .pressure = MemoryPressure::critical,
                    .storageTotal = 500'000'000'000,
                    .storageFree = 20'000'000'000};
    // A full trip through text returns an equal sample, so every field, 64-bit sizes included,
    // survives encoding.
    EXPECT_EQ(MachineVitals::fromJson(json::parse(v.toJson().dump())), v);
    // Pressure is written as its raw value, the same number memoryPressureFromRaw accepts, and the
    // date as seconds since the reference date.
    EXPECT_EQ(v.toJson()["pressure"], 4);
    EXPECT_EQ(v.toJson()["date"], 800'000'000.0);

    // Decoding does not clamp; the derived shares stay within 0...1 all the same.
    v.storageFree = v.storageTotal + 1;
    // Decoding keeps free storage one byte above its total, but storageUsed() reads 0 instead of
    // wrapping to a huge unsigned value, and the share stays at 0.
    const MachineVitals decoded = MachineVitals::fromJson(v.toJson());
    EXPECT_EQ(decoded.storageFree, v.storageTotal + 1);
    EXPECT_EQ(decoded.storageUsed(), 0u);
    EXPECT_EQ(decoded.storageFraction(), 0.0);

    // The largest uint64 used-memory figure must survive the trip through text without loss.
    const VitalsSnapshot s(at, std::numeric_limits<std::uint64_t>::max(), 0, MemoryPressure::warning, 1);
    EXPECT_EQ(VitalsSnapshot::fromJson(json::parse(s.toJson().dump())), s);
}

TEST(MachineVitalsTest, JsonReadingIsStrict) {
    // The unknown key x is ignored, and a date of 1.5 reads as 1.5 seconds after the reference
    // date.
    const auto snapshot = [](const char* text) { return VitalsSnapshot::fromJson(json::parse(text)); };
    EXPECT_EQ(
        snapshot(R"({"date": 1.5, "memoryUsed": 3, "swapUsed": 0, "pressure": 2, "storageFree": 9, "x": 1})"),
        VitalsSnapshot(Date::sinceReference(1.5), 3, 0, MemoryPressure::warning, 9));
    // Each text breaks one rule: a pressure that is not a raw value, a pressure past the 32-bit
    // range, a negative or fractional size, a date given as a string, a missing or null swapUsed,
    // or an array instead of an object.
    const char* bad[] = {
        R"({"date": 1, "memoryUsed": 3, "swapUsed": 0, "pressure": 3, "storageFree": 9})",
        R"({"date": 1, "memoryUsed": 3, "swapUsed": 0, "pressure": 4294967298, "storageFree": 9})",
        R"({"date": 1, "memoryUsed": -3, "swapUsed": 0, "pressure": 1, "storageFree": 9})",
        R"({"date": 1, "memoryUsed": 3.5, "swapUsed": 0, "pressure": 1, "storageFree": 9})",
        R"({"date": "1", "memoryUsed": 3, "swapUsed": 0, "pressure": 1, "storageFree": 9})",
        R"({"date": 1, "memoryUsed": 3, "pressure": 1, "storageFree": 9})",
        R"({"date": 1, "memoryUsed": 3, "swapUsed": null, "pressure": 1, "storageFree": 9})",
        R"([1, 3, 0, 1, 9])",
    };
    for (const char* text : bad) {
        EXPECT_THROW(snapshot(text), Error) << text;
    }
    // A sample with only a date lacks its required keys, so the MachineVitals reader throws as
    // well.
    EXPECT_THROW(MachineVitals::fromJson(json::parse(R"({"date": 1})")), Error);
}

} // namespace
} // namespace halvrick
