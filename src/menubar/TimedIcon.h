#pragma once

#include <QIcon>
#include <chrono>

namespace halvrick {

// An icon and the moment it is to come on show.
struct TimedIcon {
    using Clock = std::chrono::steady_clock;

    Clock::time_point at;
    QIcon icon;
};

} // namespace halvrick
