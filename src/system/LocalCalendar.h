#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace vemto {

using TimePoint = std::chrono::system_clock::time_point;

// The local date and time of a time value (seconds since 1970-01-01 00:00:00 UTC) as
// "%Y-%m-%d %H:%M:%S"; empty when it cannot be converted to local time. TZ decides the zone.
std::string FormatLocalTimestamp(std::time_t seconds);
std::string FormatLocalTimestamp(TimePoint t);

// 23:59:59, the second of the daily reset: the last of a day's run.
inline constexpr int kDailyResetSecondOfDay = 23 * 3600 + 59 * 60 + 59;

// The instant of the given local time of day (seconds since midnight) on the local date of t.
// The local time zone decides whether summer time applies.
TimePoint LocalTimeOnDateOf(TimePoint t, int secondsOfDay);

// The day a repost at t belongs to, "%Y-%m-%d": a day begins at the daily reset, the second
// before midnight, so a run started then (or a repost made then) is of the day that begins.
std::string RepostDayOf(TimePoint t);

} // namespace vemto
