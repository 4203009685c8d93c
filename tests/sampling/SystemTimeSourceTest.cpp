/*
 * Checks four clocks: the wall clock, the conversion of raw seconds and nanoseconds into a Date
 * through wallTime, the desktop calendar and the monotonic clock. The range test runs each case
 * through wallTime and then StatsLedger::dayKey in UTC, so a clamped reading must also give a real
 * day key.
 */
#include "sampling/SystemTimeSource.h"

#include "core/StatsLedger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>

namespace halvrick {
namespace {

TEST(SystemTimeSourceTest, NowIsTheWallClock) {
    // std::time cuts the time to whole seconds, so it can only be at or below the finer reading
    // taken after it; the 5-second bound allows for a slow run.
    const double before = static_cast<double>(std::time(nullptr));
    const double now = SystemTimeSource().now().timeIntervalSince1970();
    EXPECT_GE(now, before);
    EXPECT_LT(now, before + 5);
}

// A clock set outside what system_clock counts in nanoseconds reads as the nearest time it counts: the
// day booked is its first or last, never one the wrapped count lands on.
TEST(SystemTimeSourceTest, AWallClockBeyondItsRangeReadsAsTheNearestTimeItHolds) {
    const Calendar utc("UTC", 1);
    struct Case {
        const char* name;
        std::int64_t seconds;
        std::int64_t nanoseconds;
        double expected;
        const char* day;
    };
    const Case cases[] = {
        {"today", 1'700'000'000, 500'000'000, 1'700'000'000.5, "2023-11-14"},
        {"the last nanosecond it holds", 9'223'372'036, 854'775'807, 9'223'372'036.854775807, "2262-04-11"},
        {"a second later", 9'223'372'037, 854'775'807, 9'223'372'036.854775807, "2262-04-11"},
        {"9999-12-31 noon", 253'402'257'600, 0, 9'223'372'036.854775807, "2262-04-11"},
        {"the largest time_t", std::numeric_limits<std::int64_t>::max(), 999'999'999, 9'223'372'036.854775807,
         "2262-04-11"},
        {"the first second it holds", -9'223'372'036, 0, -9'223'372'036.0, "1677-09-21"},
        {"1500-01-01", -14'831'769'600, 0, -9'223'372'036.854775808, "1677-09-21"},
        {"the smallest time_t", std::numeric_limits<std::int64_t>::min(), 0, -9'223'372'036.854775808,
         "1677-09-21"},
    };
    for (const Case& c : cases) {
        const Date date = wallTime(c.seconds, c.nanoseconds);
        // EXPECT_DOUBLE_EQ allows a few ULPs, so nanosecond digits past what a double holds, as in
        // 9'223'372'036.854775807, are compared only as closely as a double can keep them.
        EXPECT_DOUBLE_EQ(date.timeIntervalSince1970(), c.expected) << c.name;
        EXPECT_EQ(StatsLedger::dayKey(date, utc), c.day) << c.name;
    }
}

TEST(SystemTimeSourceTest, CurrentCalendarAlwaysHasAZone) {
    const Calendar calendar = SystemTimeSource::currentCalendar();
    EXPECT_FALSE(calendar.zoneName().empty());
    EXPECT_GE(calendar.firstWeekday(), 1);
    EXPECT_LE(calendar.firstWeekday(), 7);
}

TEST(SystemTimeSourceTest, MonotonicClockNeverGoesBack) {
    const double first = monotonicSeconds();
    // Only a later reading is compared with the first; an equal value passes, since the clock may
    // not have ticked.
    EXPECT_GE(monotonicSeconds(), first);
}

} // namespace
} // namespace halvrick
