/*
 * Checks EvenSpread, which divides the total length of the time windows by count - 1 and steps
 * through them by that many whole seconds. The first test compares worked slots, the second wants
 * nullopt when no window can be read, and the third checks size, order and bounds for counts too
 * large to list.
 */
#include "schedule/EvenSpread.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace vemto {
namespace {

constexpr const char* kDay = "08:00:00---18:00:00|";
constexpr const char* kTwoWindows = "08:00:00---12:00:00|14:00:00---18:00:00|";

struct SpreadCase {
    const char* windows;
    std::size_t count;
    Slots slots;
};

TEST(EvenSpread, SlotsOfTheWorkedExamples) {
    // kDay holds 36000 seconds: 8 offers give 36000 / 7 = 5142, or 01:25:42 a step, and rounding
    // down leaves the last slot at 17:59:54. One offer takes the start of the window written
    // first, even if that is not the earliest.
    const SpreadCase cases[] = {
        {kDay, 3, {"08:00:00", "13:00:00", "18:00:00"}},
        {kDay, 4, {"08:00:00", "11:20:00", "14:40:00", "18:00:00"}},
        {kDay,
         8,
         {"08:00:00", "09:25:42", "10:51:24", "12:17:06", "13:42:48", "15:08:30", "16:34:12", "17:59:54"}},
        {kTwoWindows, 5, {"08:00:00", "10:00:00", "12:00:00", "12:00:00", "14:00:00"}},
        {kTwoWindows,
         9,
         {"08:00:00", "09:00:00", "10:00:00", "11:00:00", "12:00:00", "12:00:00", "14:00:00", "15:00:00",
          "16:00:00"}},
        {kTwoWindows, 1, {"08:00:00"}},
        {"14:00:00---18:00:00|08:00:00---12:00:00|", 1, {"14:00:00"}},
        {kDay, 0, {}},
        // more offers than seconds: the interval is 0
        {"08:00:00---08:00:05|", 10, Slots(10, "08:00:00")},
        // a step past a window's end gives that end once more
        {"08:00:00---08:00:10|09:00:00---09:00:05|", 4, {"08:00:00", "08:00:05", "08:00:10", "08:00:10"}},
        // malformed pieces are passed over
        {"junk|08:00:00---18:00:00|12:00:00---10:00:00|", 3, {"08:00:00", "13:00:00", "18:00:00"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EvenSpread(c.count, c.windows), c.slots) << c.windows << " x" << c.count;
    }
}

TEST(EvenSpread, FailsWithoutAWindow) {
    // The last text holds a good window but no closing bar, and a piece counts only once its bar
    // is there.
    for (const char* text : {"", "junk|", "12:00:00---08:00:00|", "08:00:00---12:00:00"}) {
        EXPECT_EQ(EvenSpread(3, text), std::nullopt) << text;
    }
}

TEST(EvenSpread, FillsEverySlotInsideTheWindowsForLargeCounts) {
    // For 28801 the step is 28800 / 28800 = 1 second; for 100000 it is 0, so slots repeat.
    for (std::size_t count : {2u, 7u, 1000u, 28801u, 100000u}) {
        const auto slots = EvenSpread(count, kTwoWindows);
        ASSERT_TRUE(slots);
        ASSERT_EQ(slots->size(), count);
        for (const auto& slot : *slots) {
            ASSERT_TRUE((slot >= "08:00:00" && slot <= "12:00:00") ||
                        (slot >= "14:00:00" && slot <= "18:00:00"))
                << slot << " of " << count;
        }
        EXPECT_TRUE(std::is_sorted(slots->begin(), slots->end())) << count;
    }
}

} // namespace
} // namespace vemto
