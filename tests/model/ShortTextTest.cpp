// Short texts (an offer's planned time): held inside the record, compared and ordered as texts,
// and a text longer than they hold keeps its first bytes rather than spilling over.
#include "model/ShortText.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

TEST(ShortTextTest, HoldsAPlannedTimeAndOrdersAsItsText) {
    const ShortText time(std::string("08:00:05"));
    EXPECT_EQ(time, "08:00:05");
    EXPECT_EQ(time.str(), "08:00:05");
    EXPECT_LT(time, "08:00:10");
    EXPECT_GT(time, std::string("08:00:00"));
    EXPECT_TRUE(ShortText().empty());
    EXPECT_EQ(ShortText(""), "");

    ShortText copy = time;
    copy = "23:59:59";
    EXPECT_EQ(time, "08:00:05") << "each copy holds its own text";
    EXPECT_EQ(copy, "23:59:59");
}

TEST(ShortTextTest, ALongerTextKeepsItsFirstFifteenBytes) {
    EXPECT_EQ(ShortText("123456789012345"), "123456789012345");
    EXPECT_EQ(ShortText("1234567890123456789"), "123456789012345");
    EXPECT_EQ(ShortText("1234567890123456789").size(), ShortText::kCapacity);
}

} // namespace
} // namespace vemto
