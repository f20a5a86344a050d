/*
 * Wraps the POSIX calendar conversions, turning the C library's failure results into empty
 * optionals.
 */
#include "system/CalendarTime.h"

namespace vemto {

std::optional<std::tm> LocalCalendarTime(std::time_t seconds) {
    std::tm local{};
    if (!localtime_r(&seconds, &local)) {
        return std::nullopt;
    }
    return local;
}

std::optional<std::time_t> TimeOfUtcCalendar(std::tm utc) {
    // timegm may normalise the fields it is given; utc is a copy.
    const std::time_t seconds = timegm(&utc);
    if (seconds == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return seconds;
}

} // namespace vemto
