#include "system/LocalCalendar.h"

#include <gtest/gtest.h>
#include <limits>

namespace vemto {
namespace {

// The tests run with TZ=CST-8 (UTC+8, no summer time), set by CTest.
TEST(LocalCalendar, FormatsLocalTimestamp) {
    const TimePoint t = std::chrono::system_clock::from_time_t(1237072509); // 2009-03-14 23:15:09 UTC
    EXPECT_EQ(FormatLocalTimestamp(t), "2009-03-15 07:15:09");
}

TEST(LocalCalendar, UnconvertibleTimeGivesEmptyText) {
    EXPECT_EQ(FormatLocalTimestamp(std::numeric_limits<std::time_t>::max()), "");
}

TEST(LocalCalendar, PlacesTimeOfDayOnTheLocalDate) {
    const TimePoint t = std::chrono::system_clock::from_time_t(1237072509);
    EXPECT_EQ(FormatLocalTimestamp(LocalTimeOnDateOf(t, 23 * 3600 + 59 * 60 + 59)), "2009-03-15 23:59:59");
    EXPECT_EQ(FormatLocalTimestamp(LocalTimeOnDateOf(t, 0)), "2009-03-15 00:00:00");
}

} // namespace
} // namespace vemto
