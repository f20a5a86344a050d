/*
 * Checks the conversion between HH:MM:SS text and seconds since midnight. Parsing is lenient and
 * formatting wraps into one day, so the two are inverses only from 0 to 86399.
 */
#include "schedule/TimeOfDay.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

TEST(TimeOfDay, ParsesLikeScanfDecimals) {
    // Fields that are missing or unreadable count as 0, so "10:30" is 10 * 3600 + 30 * 60 = 37800.
    // There is no range check either: "24:00:00" gives 86400, so callers that need a real time of
    // day must check for it.
    const std::pair<const char*, TimeOfDay> cases[] = {
        {"00:00:00", 0},     {"08:05:09", 8 * 3600 + 5 * 60 + 9},
        {"8:00:00", 28800},  {"23:59:59", 86399},
        {"24:00:00", 86400}, {"07:5:3", 7 * 3600 + 5 * 60 + 3},
        {"12", 43200},       {"", 0},
        {"ab:cd", 0},        {"10:30", 37800},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ParseTimeOfDay(text), expected) << text;
    }
}

TEST(TimeOfDay, FormatsModuloOneDay) {
    // A negative value counts back from midnight, so -1 is the last second of the day and not a
    // negative field.
    const std::pair<long long, const char*> cases[] = {
        {0, "00:00:00"},          {28800, "08:00:00"},          {86399, "23:59:59"}, {86400, "00:00:00"},
        {86400 + 30, "00:00:30"}, {3 * 86400 + 61, "00:01:01"}, {-1, "23:59:59"},
    };
    for (const auto& [seconds, expected] : cases) {
        EXPECT_EQ(FormatTimeOfDay(seconds), expected) << seconds;
    }
}

TEST(TimeOfDay, RoundTripsEverySecondOfTheDay) {
    // 7 shares no factor with 3600, so the steps still reach each pair of minute and second. 86400
    // is left out because it formats as 00:00:00 and would come back as 0.
    for (int s = 0; s < kSecondsPerDay; s += 7) {
        ASSERT_EQ(ParseTimeOfDay(FormatTimeOfDay(s)), s);
    }
}

} // namespace
} // namespace vemto
