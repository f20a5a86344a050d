#include "run/ClockCorrection.h"

#include "store/StoreText.h"
#include "system/CalendarTime.h"

#include <ctime>
#include <iomanip>
#include <locale>
#include <optional>
#include <sstream>

namespace vemto {

namespace {

int Field(std::string_view text, std::size_t first, std::size_t length) {
    return static_cast<int>(ToInteger(text.substr(first, length)));
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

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

} // namespace

bool CorrectClock(std::string_view serverTimeText, const Clock& clock, ClockSetter& setter) {
    if (serverTimeText.size() != 15) {
        return false;
    }
    const int year = Field(serverTimeText, 0, 4);
    const int month = Field(serverTimeText, 5, 2);
    const int day = Field(serverTimeText, 8, 2);
    const int hour = Field(serverTimeText, 10, 2);
    const int minute = Field(serverTimeText, 13, 2);
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59) {
        return false;
    }

    const TimePoint now = clock.now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto fraction = now - std::chrono::system_clock::from_time_t(seconds);
    const auto today = LocalCalendarTime(seconds);
    if (!today) {
        return false;
    }
    std::tm local = *today;
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    const std::time_t corrected = std::mktime(&local);
    if (corrected == static_cast<std::time_t>(-1)) {
        return false;
    }
    setter.setClock(std::chrono::system_clock::from_time_t(corrected) + fraction);
    return true;
}

std::string ServerTimeTextFromHttpDate(std::string_view dateHeader) {
    const auto utc = ParseHttpDate(dateHeader);
    const auto seconds = utc ? TimeOfUtcCalendar(*utc) : std::nullopt;
    const auto local = seconds ? LocalCalendarTime(*seconds) : std::nullopt;
    if (!local) {
        return {};
    }
    char out[32];
    const std::size_t length = std::strftime(out, sizeof out, "%Y-%m-%d%H:%M", &*local);
    return std::string(out, length);
}

} // namespace vemto
