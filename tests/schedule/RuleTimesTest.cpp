#include "schedule/RuleTimes.h"

#include <gtest/gtest.h>
#include <set>
#include <tuple>

namespace vemto {
namespace {

struct RuleCase {
    const char* windows;
    const char* minutes;
    const char* seconds;
    std::size_t count;
    Slots slots;
};

TEST(RuleTimes, SlotsOfTheWorkedExamples) {
    const RuleCase cases[] = {
        {"08:00:00---10:00:00|",
         "5 ",
         "0 30 ",
         30,
         {"08:05:00", "08:15:00", "08:25:00", "08:35:00", "08:45:00", "08:55:00", //
          "09:05:00", "09:15:00", "09:25:00", "09:35:00", "09:45:00", "09:55:00", //
          "08:05:30", "08:15:30", "08:25:30", "08:35:30", "08:45:30", "08:55:30", //
          "09:05:30", "09:15:30", "09:25:30", "09:35:30", "09:45:30", "09:55:30", //
          "08:05:00", "08:15:00", "08:25:00", "08:35:00", "08:45:00", "08:55:00"}},
        {"08:30:00---10:15:00|",
         "0 ",
         "0 ",
         12,
         {"08:30:00", "08:40:00", "08:50:00", "09:00:00", "09:10:00", "09:20:00", "09:30:00", "09:40:00",
          "09:50:00", "10:00:00", "10:10:00", "08:30:00"}},
        // one offer takes the first window's start, whatever the rules
        {"08:10:00---08:50:00|14:00:00---15:00:00|", "55 ", "0 ", 1, {"08:10:00"}},
        // windows are visited inside each minute value, minute values inside each second value
        {"08:00:00---08:30:00|14:00:00---14:30:00|",
         "1 20 ",
         "0 ",
         7,
         {"08:01:00", "08:11:00", "08:21:00", "14:01:00", "14:11:00", "14:21:00", "08:20:00"}},
        // values a hand-edited rule may hold: out of range and negative ones take nothing
        {"08:00:00---09:00:00|", "75 -5 ", "0 ", 4, {"08:05:00", "08:15:00", "08:25:00", "08:35:00"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RuleTimes(c.count, c.windows, c.minutes, c.seconds), c.slots)
            << c.windows << " " << c.minutes << "/" << c.seconds;
    }
}

TEST(RuleTimes, WholeDayWindowGivesSixtyOneTimesThenStartsOver) {
    const auto slots = RuleTimes(62, "08:00:00---18:00:00|", "0 ", "0 ");
    ASSERT_TRUE(slots);
    EXPECT_EQ(std::set<std::string>(slots->begin(), slots->begin() + 61).size(), 61u);
    EXPECT_EQ((*slots)[60], "18:00:00");
    EXPECT_EQ((*slots)[61], "08:00:00");
}

TEST(RuleMomentsPerHour, CountsEachMinuteWithEachSecond) {
    const std::tuple<const char*, const char*, int> cases[] = {
        {"10 30 ", "0 ", 2}, {"10 15 30 45 ", "0 30 ", 8},
        {"0 30 ", "0 ", 6}, // 30 is one of 00, 10 ... 50
        {"5 ", "0 ", 6},    // 05, 15 ... 55
        {"5 15 ", "0 ", 6},  {"", "0 ", 0},
        {"0 ", "", 0},       {"59 60 ", "0 ", 1}, // an out-of-range value of an old file gives nothing
    };
    for (const auto& [minutes, seconds, moments] : cases) {
        EXPECT_EQ(RuleMomentsPerHour(minutes, seconds), moments) << minutes << "|" << seconds;
    }
}

TEST(RuleTimes, FailsWhenNothingCanBePlanned) {
    const RuleCase cases[] = {
        {"08:00:00---10:00:00|", "0 ", "0 ", 0, {}},
        {"", "0 ", "0 ", 3, {}},
        {"08:00:00---10:00:00|", "", "0 ", 3, {}},
        {"08:00:00---10:00:00|", "0 ", "", 3, {}},
        // a whole pass takes no candidate: the passes would never fill a slot
        {"08:10:00---08:50:00|", "55 ", "0 ", 3, {}},
        {"08:00:00---10:00:00|", "0 ", "60 ", 3, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RuleTimes(c.count, c.windows, c.minutes, c.seconds), std::nullopt)
            << c.windows << " " << c.minutes << "/" << c.seconds << " x" << c.count;
    }
}

} // namespace
} // namespace vemto
