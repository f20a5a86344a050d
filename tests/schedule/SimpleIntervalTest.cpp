/*
 * Checks the two halves of interval planning: reading the typed number of seconds, and stepping
 * from a start time by it. SimpleIntervalTimes returns exactly count times, wrapped at midnight,
 * and accepts steps that the text reader would refuse, such as 0 or more than a day.
 * IntervalSecondsFromText gives nullopt for anything but a whole number from 1 to 86400.
 */
#include "schedule/SimpleInterval.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

using Times = std::vector<std::string>;

TEST(SimpleIntervalTimes, StepFromTheStartAndWrapPastMidnight) {
    struct Case {
        const char* picker;
        int interval;
        std::size_t count;
        Times times;
    };
    // Only the part of the step beyond whole days shows: 2 * 86400 + 5 moves the time by 5
    // seconds. The picker may leave out the leading zero of the hour, but the results have it.
    const Case cases[] = {
        {"08:00:00", 60, 1, {"08:00:00"}},
        {"08:00:00", 0, 3, {"08:00:00", "08:00:00", "08:00:00"}},
        {"8:00:00", 90, 3, {"08:00:00", "08:01:30", "08:03:00"}},
        {"23:59:00", 60, 3, {"23:59:00", "00:00:00", "00:01:00"}},
        {"23:59:30", 60, 2, {"23:59:30", "00:00:30"}},
        {"08:00:00", 2 * 86400 + 5, 3, {"08:00:00", "08:00:05", "08:00:10"}},
        {"08:00:00", 60, 0, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SimpleIntervalTimes(c.picker, c.interval, c.count), c.times)
            << c.picker << " +" << c.interval;
    }
}

TEST(IntervalSecondsFromText, TakesPositiveWholeSecondsAsTypedInAnyWidth) {
    // Spaces are dropped at the ends but refused between digits. The last number doesn't fit an
    // int and must be refused, not wrapped into range.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"60", 60},
        {" 90 ", 90},
        {"１２０", 120},         // full-width digits, as a Chinese input method types them
        {"\xE3\x80\x80３0", 30}, // an ideographic space before mixed widths
        {"86400", 86400},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"0", std::nullopt},
        {"-5", std::nullopt},
        {"5s", std::nullopt},
        {"1 2", std::nullopt},
        {"1.5", std::nullopt},
        {"86401", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& [typed, seconds] : cases) {
        EXPECT_EQ(IntervalSecondsFromText(typed), seconds) << typed;
    }
}

} // namespace
} // namespace vemto
