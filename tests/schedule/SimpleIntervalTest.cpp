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

} // namespace
} // namespace vemto
