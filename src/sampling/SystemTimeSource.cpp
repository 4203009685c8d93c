#include "sampling/SystemTimeSource.h"

#include "sampling/CalendarCache.h"

#include <QLocale>

#include <date/tz.h>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace halvrick {

Date SystemTimeSource::now() const {
    return wallTimeNow();
}

namespace {

Calendar lookUpCalendar() {
    // Qt counts Monday as 1 and Sunday as 7; the calendar counts Sunday as 1.
    const int firstWeekday = static_cast<int>(QLocale::system().firstDayOfWeek()) % 7 + 1;
    try {
        return Calendar(date::current_zone()->name(), firstWeekday);
    } catch (const std::exception&) {
        // No /etc/localtime, or a zone the database does not know.
        return Calendar("UTC", firstWeekday);
    }
}

} // namespace

Calendar SystemTimeSource::currentCalendar() {
    static CalendarCache cache(lookUpCalendar, monotonicSeconds);
    return cache.current();
}

Date wallTimeNow() {
    // Read as it is: system_clock::now() counts nanoseconds in 64 bits and wraps past its range.
    timespec reading{};
    ::clock_gettime(CLOCK_REALTIME, &reading);
    return wallTime(reading.tv_sec, reading.tv_nsec);
}

Date wallTime(std::int64_t seconds, std::int64_t nanoseconds) {
    using Seconds = std::chrono::duration<double>;
    static constexpr double earliest = Seconds(std::chrono::system_clock::duration::min()).count();
    static constexpr double latest = Seconds(std::chrono::system_clock::duration::max()).count();
    const double reading = static_cast<double>(seconds) + static_cast<double>(nanoseconds) / 1e9;
    return Date::since1970(std::clamp(reading, earliest, latest));
}

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace halvrick
