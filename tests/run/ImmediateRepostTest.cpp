/*
 * Runs the immediate repost over hand-made rows and compares what the run leaves behind: the
 * reposts the test marketplace took, the events told, the marks in store and memory, and the
 * history lines. Both sellers are signed in before each test, then a selection is built row by row
 * and run, which returns how many offers were reposted.
 */
#include "run/ImmediateRepost.h"

#include "RunFixture.h"
#include "model/RepostUrl.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

class ImmediateRepostTest : public testing::Test {
protected:
    ImmediateRepostTest() {
        // The immediate repost signs nobody in: it uses the sessions of earlier sign-ins.
        f.client.signIn("seller01", "p&ss#1");
        f.client.signIn("seller02", "另一个密码");
    }
    // The index comes back as the number in the "now" events, and the title and 09:00:00 come back
    // in the history lines, so the expected texts can be read off a row's arguments.
    SelectedOffer row(int index, const std::string& gid, const std::string& user, bool reposted = false) {
        return {index, gid, user, BuildRepostUrl(gid, false), reposted, "title " + gid, "09:00:00"};
    }
    int repostNow(const std::vector<SelectedOffer>& selection) {
        // With no pause between attempts, the retries of a failing offer follow one another
        // without waiting.
        ImmediateRepost repost({f.book, f.client, f.clock, f.messenger, f.events, f.historyWriter}, f.events,
                               RunPauses{.betweenAttempts = std::chrono::milliseconds(0)});
        return repost.run(selection);
    }

    test::RunFixture f;
};

TEST_F(ImmediateRepostTest, RepostsUnmarkedRowsTopDownWithEachAccountsSession) {
    // Four rows give three reposts: 1002 is already marked, so it sends nothing and tells no
    // event, yet it still gets a skipped line in the history.
    const int done = repostNow({row(0, "1001", "seller01"), row(1, "1002", "seller01", true),
                                row(2, "2001", "seller02"), row(3, "9999", "seller01")});
    EXPECT_EQ(done, 3);
    const auto reposts = f.market.reposts();
    ASSERT_EQ(reposts.size(), 3u);
    EXPECT_EQ(reposts[0].offerId, "1001");
    EXPECT_EQ(reposts[0].account, "seller01");
    EXPECT_EQ(reposts[1].offerId, "2001");
    EXPECT_EQ(reposts[1].account, "seller02");
    EXPECT_EQ(reposts[2].offerId, "9999");
    // Each row is told; the list's count follows the book, which tells only of offers it holds.
    EXPECT_EQ(f.events.lines(), (std::vector<std::string>{"reposted 1001", "now 0 1001", "reposted 2001",
                                                          "now 2 2001", "now 3 9999"}));
    EXPECT_EQ(f.storedMark("1001"), 1);
    EXPECT_EQ(f.storedMark("2001"), 1);
    EXPECT_TRUE(f.memoryMark("2001"));
    EXPECT_EQ(f.storedMark("1002"), 0) << "a row already showing 已重发 is left alone";
    EXPECT_EQ(f.history(), (std::vector<std::string>{
                               "08:00:00 seller01 1001 title 1001 09:00:00 reposted 0 immediate",
                               "08:00:00 seller01 1002 title 1002 09:00:00 skipped 0 immediate",
                               "08:00:00 seller02 2001 title 2001 09:00:00 reposted 0 immediate",
                               "08:00:00 seller01 9999 title 9999 09:00:00 reposted 0 immediate",
                           }));
}

TEST_F(ImmediateRepostTest, FailedOfferShowsWhyStaysUnmarkedAndTheRestGoesOn) {
    // The fault matches the offer number in the query, so 1001 fails at each attempt while 1003
    // goes through and the run returns 1.
    f.market.setFault(R"({"path":"/offer/deal_my_offer.htm","query_contains":"offerId=1001","status":302})");
    EXPECT_EQ(repostNow({row(0, "1001", "seller01"), row(1, "1003", "seller01")}), 1);
    EXPECT_EQ(f.messenger.texts().back(),
              "「title 1001」（seller01）重发失败：平台返回错误（HTTP 302，没有跳转地址），已重试6次");
    EXPECT_EQ(f.storedMark("1001"), 0);
    EXPECT_FALSE(f.memoryMark("1001"));
    EXPECT_EQ(f.events.lines(), (std::vector<std::string>{"reposted 1003", "now 1 1003"}));
    EXPECT_EQ(f.history().front(),
              "08:00:00 seller01 1001 title 1001 09:00:00 failed 0 HTTP 302 without a location");
}

} // namespace
} // namespace vemto
