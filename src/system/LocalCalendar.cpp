/*
 * Converts between instants and local calendar time, with LocalCalendarTime doing the zone work.
 */
#include "system/LocalCalendar.h"

#include "system/CalendarTime.h"

#include <ctime>

namespace vemto {

std::string FormatLocalTimestamp(TimePoint t) {
    return FormatLocalTimestamp(std::chrono::system_clock::to_time_t(t));
}

std::string FormatLocalTimestamp(std::time_t seconds) {
    const auto local = LocalCalendarTime(seconds);
    if (!local) {
        return {};
    }
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &*local);
    return std::string(text, length);
}

std::string RepostDayOf(TimePoint t) {
    // One second more carries 23:59:59 into the next date, while 23:59:58 stays on its own. The
    // first ten characters are the date; a failed conversion stays empty.
    return FormatLocalTimestamp(t + std::chrono::seconds(1)).substr(0, 10);
}

TimePoint LocalTimeOnDateOf(TimePoint t, int secondsOfDay) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local = LocalCalendarTime(seconds).value_or(std::tm{});
    // 86399 splits into 23, 59 and 59; the date fields stay those of t.
    local.tm_hour = secondsOfDay / 3600;
    local.tm_min = secondsOfDay / 60 % 60;
    local.tm_sec = secondsOfDay % 60;
    local.tm_isdst = -1; // let the time zone decide
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

} // namespace vemto
