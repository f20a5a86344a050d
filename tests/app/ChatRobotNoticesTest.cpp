/*
 * Sends notices to two simulated chat robots and checks when they go out, how they are summed up
 * and how failures are told. Notices are sent on their own thread and spaced by the manual clock,
 * so a test first waits in real time for messages to arrive, then waits until that thread sleeps
 * on the clock, and only then advances it. The test message is different: sendNow() returns its
 * report directly. The last test takes the whole path, from stored robot settings through a
 * failing repost to the group's messages.
 */
#include "app/ChatRobotNotices.h"

#include "AppFixture.h"
#include "store/ChatRobotSettings.h"
#include "support/FakeMarketplace.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>
#include <thread>

namespace vemto {
namespace {

using namespace std::chrono_literals;
using test::RobotMessage;

class ChatRobotNoticesTest : public testing::Test {
protected:
    ChatRobotNoticesTest() {
        // The simulator and the notices get the same secret, so DingTalk messages are accepted
        // until a test sets another one.
        market.setRobotSecret("SECsecret");
        notices.setRobots({market.url("/robot/send?access_token=dt"), "SECsecret",
                           market.url("/cgi-bin/webhook/send?key=wc")});
    }

    // The robots' messages once there are count of them (the sends happen on the notices' thread).
    std::vector<RobotMessage> messagesOnceThereAre(std::size_t count) {
        // The limit is 20 seconds of real time, since the manual clock stands still here. When it
        // runs out, the messages so far are returned and the caller's comparison fails instead of
        // the test hanging.
        const auto giveUp = std::chrono::steady_clock::now() + 20s;
        std::vector<RobotMessage> messages = market.robotMessages();
        while (messages.size() < count && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(10ms);
            messages = market.robotMessages();
        }
        return messages;
    }

    // The simulator and the clock are declared before the notices, so they are destroyed after
    // them and outlast the sending thread.
    test::FakeMarketplace market{{}};
    test::ManualClock clock{test::LocalTime(2026, 12, 16, 9, 0, 0)};
    ChatRobotNotices notices{clock, SessionOptions{}};
};

TEST_F(ChatRobotNoticesTest, AtMostOneMessageAMinuteTheRestSummedUp) {
    notices.notify("网络错误：1001（seller01）重发失败，5分钟后再试");
    // The first notice goes out at once, to both robots. Waiting for both messages keeps the next
    // two notices from being summed up with it.
    EXPECT_EQ(messagesOnceThereAre(2).size(), 2u);
    notices.notify("第二条");
    notices.notify("第三条");
    // The thread must already be waiting when the clock moves. If the minute passed earlier, the
    // wait might begin after it and last until a time the test never reaches.
    ASSERT_TRUE(clock.waitForWaiters(1)); // the minute's gap
    clock.advanceBy(1min);
    const std::vector<RobotMessage> messages = messagesOnceThereAre(4);
    // The two notices held back during the minute become one message for each robot: their number,
    // 2, and the text of the latest.
    EXPECT_EQ(messages, (std::vector<RobotMessage>{
                            {"dingtalk", "dt", "网络错误：1001（seller01）重发失败，5分钟后再试"},
                            {"wecom", "wc", "网络错误：1001（seller01）重发失败，5分钟后再试"},
                            {"dingtalk", "dt", "共 2 条新通知，最近一条：第三条"},
                            {"wecom", "wc", "共 2 条新通知，最近一条：第三条"},
                        }));
}

TEST_F(ChatRobotNoticesTest, AFailedSendIsTriedAgainForThatRobotAlone) {
    market.setFault(R"({"path":"/cgi-bin/webhook/send","status":502,"times":1})");
    notices.notify("登录被拒绝：seller01");
    // WeCom's one fault uses up its first try, so only DingTalk's message arrives.
    EXPECT_EQ(messagesOnceThereAre(1).size(), 1u);
    ASSERT_TRUE(clock.waitForWaiters(1));
    notices.notify("第二条");
    // Five minutes cover both DingTalk's gap of a minute and WeCom's later try. DingTalk already
    // has the first notice and gets the second by itself; WeCom still lacks both and gets them as
    // a summary of 2.
    clock.advanceBy(5min);
    EXPECT_EQ(messagesOnceThereAre(3), (std::vector<RobotMessage>{
                                           {"dingtalk", "dt", "登录被拒绝：seller01"},
                                           {"dingtalk", "dt", "第二条"},
                                           {"wecom", "wc", "共 2 条新通知，最近一条：第二条"},
                                       }));
}

TEST_F(ChatRobotNoticesTest, TheTestMessageTriesEveryRobotAndTellsEachInChinese) {
    // No clock is advanced here: the test message does not wait for the minute between notices. An
    // outcome without a failure text means that the robot took it.
    const RobotSendReport sent = notices.sendNow("测试消息");
    EXPECT_EQ(sent, (RobotSendReport{{"钉钉群机器人", std::nullopt}, {"企业微信群机器人", std::nullopt}}));
    EXPECT_TRUE(EveryRobotTookIt(sent));
    EXPECT_EQ(RobotSendReportText(sent), "钉钉群机器人：已发送\n企业微信群机器人：已发送");
    EXPECT_EQ(market.robotMessages().size(), 2u);

    // DingTalk refuses (a wrong secret), WeCom's address leads nowhere (HTTP 404), then a server
    // error: the failure of one never keeps the other from being tried, and each says why.
    struct Case {
        // The path alone causes the 404. The other two cases keep the right path and set a fault;
        // an empty fault text sets none.
        std::string weComPath;
        std::string weComFault;
        std::string weComFailure;
    };
    const Case cases[] = {
        {"/cgi-bin/webhook/nowhere?key=wc", "",
         "找不到这个机器人：Webhook 地址不对，或机器人已被删除（HTTP 状态 404）"},
        {"/cgi-bin/webhook/send?key=wc", R"({"path":"/cgi-bin/webhook/send","status":403,"times":1})",
         "没有权限：机器人地址或加签密钥不对（HTTP 状态 403）"},
        {"/cgi-bin/webhook/send?key=wc", R"({"path":"/cgi-bin/webhook/send","status":502,"times":1})",
         "群机器人的服务器出错，请稍后再试（HTTP 状态 502）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weComFailure);
        if (!c.weComFault.empty()) {
            // The fault lasts for one request, which this round's WeCom message uses up, so it
            // can't reach the next case.
            market.setFault(c.weComFault);
        }
        // The wrong secret makes DingTalk refuse in each round, so WeCom is always tried after a
        // failure.
        notices.setRobots({market.url("/robot/send?access_token=dt"), "SECwrong", market.url(c.weComPath)});
        const RobotSendReport report = notices.sendNow("测试消息");
        ASSERT_EQ(report.size(), 2u);
        EXPECT_EQ(report[0].robot, "钉钉群机器人");
        // The failure is optional and is dereferenced next, so the test has to end here if it is
        // empty.
        ASSERT_TRUE(report[0].failure);
        EXPECT_EQ(*report[0].failure, "群机器人拒收了消息（errcode 310000）");
        EXPECT_EQ(report[1], (RobotSendOutcome{"企业微信群机器人", c.weComFailure}));
        EXPECT_FALSE(EveryRobotTookIt(report));
        EXPECT_EQ(RobotSendReportText(report),
                  "钉钉群机器人：没有发出，群机器人拒收了消息（errcode 310000）\n"
                  "企业微信群机器人：没有发出，" +
                      c.weComFailure);
    }
    // Still the two messages of the successful round: none of the three failing rounds added one.
    EXPECT_EQ(market.robotMessages().size(), 2u);
}

TEST(ChatRobotNoticesOfARun, AFailureAndTheDaysSummaryReachTheGroup) {
    test::AppFixture f;
    f.market.setRobotSecret("SECsecret");
    // The settings are stored before the core loads. WeCom's address stays empty, so each notice
    // gives one message, and two messages mean two different notices.
    SaveChatRobots(f.db.store(), f.db.vault(),
                   {f.market.url("/robot/send?access_token=dt"), "SECsecret", {}});
    f.storeUser("seller01", "p&ss#1");
    f.db.addOffer("1001", "不锈钢保温杯", "杯子", "seller01", "09:00:00");
    // Every attempt at 09:00 fails; the later try five minutes on goes through.
    f.market.setFault(R"({"path":"/offer/deal_my_offer.htm","status":500,"times":6})");
    VemtoCore& core = f.makeCore();
    ASSERT_EQ(core.loadAtStartup(), VemtoCore::StartupOutcome::Ready);
    core.startBackgroundWork();
    // Not past 09:10: the summary is made as the run ends, before the clock moves on to the reset.
    ASSERT_TRUE(f.driveTo(test::LocalTime(2026, 12, 16, 9, 10, 0)));
    // The robots' thread keeps to its minute between messages on the same clock, which the
    // driving above does not wait for: a few more minutes let it send what it holds.
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    // Each turn gives the sending thread 10 ms of real time and moves the clock by one second, so
    // 60 turns cover the minute between messages.
    while (f.market.robotMessages().size() < 2 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(10ms);
        f.clock.advanceBy(1s);
    }
    const std::vector<RobotMessage> messages = f.market.robotMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].content.find("「不锈钢保温杯」（seller01）重发失败：平台返回错误（HTTP 500）"),
              std::string::npos)
        << messages[0].content;
    // The failed attempts don't count against the day, because the later try succeeded: 1 of 1
    // reposted, 0 failed.
    EXPECT_EQ(messages[1].content, "今日重发完成：已重发 1 / 1，失败 0");
    core.shutDown(core.options());
}

} // namespace
} // namespace vemto
