#pragma once

#include "core/Calendar.h"
#include "core/RestSources.h"

#include <cstdint>
#include <functional>

namespace halvrick {

// The rest coach's clock: the system's wall time.
class SystemTimeSource : public TimeSource {
public:
    Date now() const override;

    // The user's calendar: the system time zone (UTC when it cannot be read) and the locale's first weekday,
    // looked up afresh at most once a minute.
    static Calendar currentCalendar();
};

// The system's wall time. A clock set beyond what std::chrono::system_clock counts (before 1677 or after
// 2262) reads as the nearest time it does count, never as a wrapped one: every reading of the wall time
// goes through here.
Date wallTimeNow();
// A reading of the wall clock in whole seconds and nanoseconds since 1970, held to that range.
Date wallTime(std::int64_t seconds, std::int64_t nanoseconds);

// Seconds on a clock that never jumps and stands still during suspend: for ages and elapsed times only,
// never for anything stored or shown.
using MonotonicClock = std::function<double()>;
double monotonicSeconds();

} // namespace halvrick
