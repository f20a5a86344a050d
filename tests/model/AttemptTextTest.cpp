/*
 * Checks the Chinese texts shown for repost attempts: the reason for an outcome, how late it was,
 * and the notices after failed retries. The notices contain the same reason texts, so a change in
 * that wording shows up in both tests.
 */
#include "model/AttemptText.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

TEST(AttemptTextTest, ReasonsReadAsPlainChinese) {
    struct Case {
        RepostOutcome outcome;
        std::string detail;
        std::string shown;
    };
    // The outcome takes part in the choice: kImmediateDetail reads differently for a skipped and a
    // reposted offer, and an empty detail has a text only when skipped. Details already in Chinese
    // pass through unchanged.
    const Case cases[] = {
        {RepostOutcome::Failed, "HTTP 500", "平台返回错误（HTTP 500）"},
        {RepostOutcome::Failed, "HTTP 302 without a location", "平台返回错误（HTTP 302，没有跳转地址）"},
        {RepostOutcome::Failed, "网络错误：连接超时", "网络错误：连接超时"},
        {RepostOutcome::Failed, kSignInRefusedDetail, "登录被拒绝"},
        {RepostOutcome::Failed, "init session failed", "网络错误：无法建立连接"},
        {RepostOutcome::Skipped, "", "平台显示今日已重发"},
        {RepostOutcome::Skipped, kElsewhereDetail, "另一个程序已重发"},
        {RepostOutcome::Skipped, kImmediateDetail, "今日已重发，未再发送"},
        {RepostOutcome::Reposted, kImmediateDetail, "立即重发"},
        {RepostOutcome::Reposted, kCaughtUpDetail, "补发（定制时间已过）"},
        {RepostOutcome::Reposted, "later try 2", "第 2 次稍后重试"},
        {RepostOutcome::Reposted, "", ""},
        {RepostOutcome::Refreshed, "共 12 条，新增 2", "共 12 条，新增 2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReasonText(c.outcome, c.detail), c.shown) << OutcomeWord(c.outcome) << " " << c.detail;
    }
}

TEST(AttemptTextTest, LatenessInHoursMinutesAndSeconds) {
    // From one hour on the seconds are dropped: 53052 is 14 h 44 min 12 s and shows hours and
    // minutes. A negative value counts as on time.
    const std::pair<std::int64_t, std::string> cases[] = {
        {0, "准时"},     {-3, "准时"},       {45, "45秒"},          {60, "1分0秒"},
        {185, "3分5秒"}, {3600, "1小时0分"}, {53052, "14小时44分"}, {86399, "23小时59分"},
    };
    for (const auto& [seconds, shown] : cases) {
        EXPECT_EQ(LatenessText(seconds), shown) << seconds;
    }
}

TEST(AttemptTextTest, NoticesNameTheOfferByTitleAndSayWhatComesNext) {
    const FailedOffer failed{OfferName("竹筷 10 双", "1001"), "seller01", "HTTP 500", 6};
    EXPECT_EQ(RetryLaterNotice(failed, "23:20"),
              "「竹筷 10 双」（seller01）重发失败：平台返回错误（HTTP 500），已重试6次，23:20 再试");
    EXPECT_EQ(GaveUpTodayNotice(failed),
              "「竹筷 10 双」（seller01）重发失败：平台返回错误（HTTP 500），已重试6次，今天不再重试");
    // Without a title the name falls back to the offer's number.
    const FailedOffer untitled{OfferName("", "1002"), "seller02", "网络错误：连接超时", 6};
    EXPECT_EQ(WaitForMarketplaceNotice(untitled),
              "「信息 1002」（seller02）重发失败：网络错误：连接超时，已重试6次，平台恢复应答后再试");
}

} // namespace
} // namespace vemto
