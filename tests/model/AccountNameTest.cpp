/*
 * Checks when two typed account names count as the same account, and how such duplicates are found
 * in a list. Outer blanks and letter case are ignored, but inner blanks count, and two blank names
 * are equal.
 */
#include "model/AccountName.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

TEST(AccountNameTest, NamesAreOneAccountTrimmedAndWithoutLetterCase) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"alice", "alice", true},   {" Alice\t", "alice", true},
        {"ALICE", "aLiCe", true},   {"alice", "alice2", false},
        {"al ice", "alice", false}, {"张三Shop", "张三shop", true},
        {"张三", "张四", false},    {"", "  ", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameAccountName(c.a, c.b), c.same) << c.a << " / " << c.b;
    }
    EXPECT_EQ(TrimmedAccountName(" \tAlice Shop \t"), "Alice Shop") << "the case is kept as typed";
}

TEST(AccountNameTest, PairsOfOneAccountAreFoundInStoredOrder) {
    // A later name is paired with the first spelling of its account, so "ALICE" goes with "alice",
    // not "Alice".
    EXPECT_EQ(SameAccountPairs({"alice", "bob", "Alice", "BOB", "carol", "ALICE"}),
              (std::vector<std::pair<std::string, std::string>>{
                  {"alice", "Alice"}, {"bob", "BOB"}, {"alice", "ALICE"}}));
    EXPECT_TRUE(SameAccountPairs({"alice", "bob"}).empty());
    // The answer is the stored spelling, not the one asked for.
    EXPECT_EQ(SameAccountAmong({"bob", "Alice"}, " alice "), "Alice");
    EXPECT_EQ(SameAccountAmong({"bob"}, "alice"), std::nullopt);
}

} // namespace
} // namespace vemto
