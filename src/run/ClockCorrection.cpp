#include "run/ClockCorrection.h"

#include "store/StoreText.h"

#include <ctime>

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
    std::tm local{};
    if (!localtime_r(&seconds, &local)) {
        return false;
    }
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
    std::tm utc{};
    const std::string text(dateHeader);
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &utc);
    if (!end) {
        return {};
    }
    const std::time_t seconds = timegm(&utc);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) {
        return {};
    }
    char out[32];
    const std::size_t length = std::strftime(out, sizeof out, "%Y-%m-%d%H:%M", &local);
    return std::string(out, length);
}

} // namespace vemto
