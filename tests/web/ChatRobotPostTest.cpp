/*
 * Checks the signed DingTalk address as plain string work, then posts texts over HTTP to the
 * marketplace simulator and compares what it recorded. Both posting tests go through one fixture
 * helper, which wraps the text as a robot message and sends it with default session options. The
 * simulator needs the robot secret before the first DingTalk post, as it refuses one signed with
 * another.
 */
#include "web/ChatRobotPost.h"

#include "support/FakeMarketplace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vemto {
namespace {

using testing::HasSubstr;

constexpr std::int64_t kTimestamp = 1766000000000;

TEST(ChatRobotPost, DingTalkSignsTimestampAndSecretAsItsServiceDefines) {
    // base64(HMAC-SHA256(key "SECabc123", "1766000000000\nSECabc123")), worked out independently.
    EXPECT_EQ(DingTalkSignature("SECabc123", kTimestamp), "uDInbPpzrBmtzGSaXaK2ml3eWg+yKB8x10Q8JyYzf60=");
    // The signature enters the query percent-encoded, "+" as %2B and "=" as %3D: a bare "+" there
    // would be read as a space.
    EXPECT_EQ(DingTalkPostUrl("https://oapi.dingtalk.com/robot/send?access_token=t", "SECabc123", kTimestamp),
              "https://oapi.dingtalk.com/robot/send?access_token=t&timestamp=1766000000000"
              "&sign=uDInbPpzrBmtzGSaXaK2ml3eWg%2ByKB8x10Q8JyYzf60%3D");
    EXPECT_EQ(DingTalkPostUrl("https://oapi.dingtalk.com/robot/send?access_token=t", "", kTimestamp),
              "https://oapi.dingtalk.com/robot/send?access_token=t");
}

class ChatRobotPostTest : public testing::Test {
protected:
    RobotPostResult post(const std::string& url, const std::string& text) {
        return PostRobotMessage(url, RobotTextMessage(text), SessionOptions{});
    }

    test::FakeMarketplace market{{}};
};

TEST_F(ChatRobotPostTest, EachRobotTakesTheTextAsItWasWritten) {
    market.setRobotSecret("SECabc123");
    // Line break, quotes, backslash and tab all need escaping in JSON, so a slip in either
    // direction shows as an unequal text.
    const std::string text = "登录被拒绝：seller01\n\"引号\" \\ 和\t制表符";
    const RobotPostResult dingTalk =
        post(DingTalkPostUrl(market.url("/robot/send?access_token=tok"), "SECabc123", kTimestamp), text);
    EXPECT_TRUE(dingTalk.sent) << dingTalk.failure;
    const RobotPostResult weCom = post(market.url("/cgi-bin/webhook/send?key=k1"), text);
    EXPECT_TRUE(weCom.sent) << weCom.failure;
    EXPECT_EQ(market.robotMessages(),
              (std::vector<test::RobotMessage>{{"dingtalk", "tok", text}, {"wecom", "k1", text}}));
}

TEST_F(ChatRobotPostTest, ARefusalOrAFailedAnswerIsNoSend) {
    market.setRobotSecret("SECabc123");
    const RobotPostResult wrongSecret =
        post(DingTalkPostUrl(market.url("/robot/send?access_token=tok"), "SECother", kTimestamp), "x");
    EXPECT_FALSE(wrongSecret.sent);
    EXPECT_THAT(wrongSecret.failure, HasSubstr("310000"));

    market.setFault(R"({"path":"/cgi-bin/webhook/send","status":502})");
    const RobotPostResult serverError = post(market.url("/cgi-bin/webhook/send?key=k1"), "x");
    EXPECT_FALSE(serverError.sent);
    EXPECT_FALSE(serverError.failure.empty());
    // Neither the post with the wrong signature nor the one answered with 502 may leave a record.
    EXPECT_TRUE(market.robotMessages().empty());
}

} // namespace
} // namespace vemto
