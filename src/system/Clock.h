#pragma once

#include "system/LocalCalendar.h"

#include <chrono>
#include <stop_token>

namespace vemto {

// Where the repost run and the daily reset take the time and make their waits. Waits are
// to absolute deadlines on the system clock, so a clock correction or a suspend never
// shifts a planned second, and a stop request ends every wait at once.
class Clock {
public:
    virtual ~Clock() = default;

    virtual TimePoint now() const = 0;
    // Waits until deadline; true when it was reached, false when stop was requested first.
    // A deadline that has passed returns true at once (unless stop is already requested).
    virtual bool waitUntil(TimePoint deadline, std::stop_token stop) = 0;

    bool waitFor(std::chrono::milliseconds pause, std::stop_token stop) {
        return waitUntil(now() + pause, std::move(stop));
    }
};

} // namespace vemto
