#include "model/ChatRobots.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

TEST(ChatRobots, MaskedSecretsShowNoAccessPart) {
    EXPECT_EQ(MaskedSecret("https://oapi.dingtalk.com/robot/send?access_token=dt-token-5f1e"),
              "https://oapi.dingtalk.com/robot/send?…（63 个字符）");
    EXPECT_EQ(MaskedSecret("SECdingtalk-secret-77"), "SEC…（21 个字符）");
    EXPECT_EQ(MaskedSecret("short"), "s…（5 个字符）"); // a quarter at most
    EXPECT_EQ(MaskedSecret(""), "");
}

} // namespace
} // namespace vemto
