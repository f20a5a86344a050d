#include "run/ClockCorrection.h"

#include "system/CalendarTime.h"

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

namespace vemto {

namespace {

constexpr auto kCloseEnough = std::chrono::seconds(2);
constexpr auto kTooFar = std::chrono::hours(24);

// An HTTP date ("Wed, 16 Dec 2026 08:00:00 GMT") as a calendar time in UTC. The C++ library's
// parser, which every system has in the same form (strptime is POSIX only).
std::optional<std::tm> ParseHttpDate(std::string_view text) {
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    std::tm utc{};
    std::string zone;
    in >> std::get_time(&utc, "%a, %d %b %Y %H:%M:%S") >> zone;
    if (in.fail() || zone != "GMT") {
        return std::nullopt;
    }
    return utc;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// True when the calendar time names a real day ("31 Feb" is read, but is none).
bool IsRealDay(const std::tm& utc) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int year = utc.tm_year + 1900;
    const int days = utc.tm_mon == 1 && IsLeapYear(year) ? 29 : kDays[utc.tm_mon];
    return utc.tm_mday >= 1 && utc.tm_mday <= days;
}

} // namespace

ClockCorrection CorrectClock(std::optional<TimePoint> serverTime, const Clock& clock, ClockSetter& setter) {
    if (!serverTime) {
        return ClockCorrection::NoServerTime;
    }
    const auto difference = *serverTime > clock.now() ? *serverTime - clock.now() : clock.now() - *serverTime;
    if (difference <= kCloseEnough) {
        return ClockCorrection::AlreadyRight;
    }
    if (difference >= kTooFar) {
        return ClockCorrection::TooFarOff;
    }
    setter.setClock(*serverTime);
    return ClockCorrection::Set;
}

std::optional<TimePoint> ServerTimeFromHttpDate(std::string_view dateHeader) {
    const auto utc = ParseHttpDate(dateHeader);
    const auto seconds = utc && IsRealDay(*utc) ? TimeOfUtcCalendar(*utc) : std::nullopt;
    if (!seconds || *seconds < 0) {
        return std::nullopt;
    }
    return std::chrono::system_clock::from_time_t(*seconds);
}

} // namespace vemto
