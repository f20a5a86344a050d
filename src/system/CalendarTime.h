#pragma once

#include <ctime>
#include <optional>

namespace vemto {

// The C library's calendar conversions that each system names its own way
// (CalendarTimePosix.cpp: localtime_r and timegm; CalendarTimeWindows.cpp: localtime_s and
// _mkgmtime). TZ decides the local zone on both.

// The local calendar time of a time value, or nothing when it has none.
std::optional<std::tm> LocalCalendarTime(std::time_t seconds);

// The time value of a calendar time in UTC (mktime's counterpart for UTC), or nothing.
std::optional<std::time_t> TimeOfUtcCalendar(std::tm utc);

} // namespace vemto
