/*
 * Checks how chat robot settings are masked for display and which of them are accepted.
 * ChatRobotsProblem() returns no value for good settings, and entirely empty ones are good.
 */
#include "model/ChatRobots.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

TEST(ChatRobots, MaskedSecretsShowNoAccessPart) {
    EXPECT_EQ(MaskedSecret("https://oapi.dingtalk.com/robot/send?access_token=dt-token-5f1e"),
              "https://oapi.dingtalk.com/robot/send?…（63 个字符）");
    // An address is cut after its question mark; other secrets show at most three characters, here
    // 3 of 21.
    EXPECT_EQ(MaskedSecret("SECdingtalk-secret-77"), "SEC…（21 个字符）");
    // A quarter of 5, rounded down, leaves one character.
    EXPECT_EQ(MaskedSecret("short"), "s…（5 个字符）"); // a quarter at most
    EXPECT_EQ(MaskedSecret(""), "");
}

TEST(ChatRobots, WebhooksMustBeHttpsAddresses) {
    const std::pair<ChatRobots, bool> cases[] = {
        {{"https://oapi.dingtalk.com/robot/send?access_token=t", "SECx",
          "https://qyapi.weixin.qq.com/x?key=k"},
         true},
        {{}, true},
        {{"http://127.0.0.1:8080/robot/send?access_token=t", "", ""}, true},     // this computer alone
        {{"http://oapi.dingtalk.com/robot/send?access_token=t", "", ""}, false}, // the key in the clear
        {{"", "", "qyapi.weixin.qq.com/x?key=k"}, false},
        {{"https://oapi.dingtalk.com/robot/send?access_token=t t", "", ""}, false},
        {{"https://", "", ""}, false},
        {{"", "SECx", ""}, false}, // a secret without its robot
        {{"https://oapi.dingtalk.com/robot/send?access_token=t", "SEC x", ""}, false},
    };
    // The failing cases include a blank inside a webhook or a secret, and an address without a
    // host.
    for (const auto& [robots, fine] : cases) {
        EXPECT_EQ(!ChatRobotsProblem(robots).has_value(), fine)
            << robots.dingTalkWebhook << " | " << robots.weComWebhook;
    }
}

} // namespace
} // namespace vemto
