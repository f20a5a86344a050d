#pragma once

#include <optional>
#include <string>

namespace vemto {

// The group-chat robots that get the notices, each unused while its webhook is empty. The
// webhooks and the secret are secrets: anyone who has one can post to the group.
struct ChatRobots {
    std::string dingTalkWebhook; // https://oapi.dingtalk.com/robot/send?access_token=...
    std::string dingTalkSecret;  // the robot's signing secret ("SEC..."); empty: not signed
    std::string weComWebhook;    // https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=...

    bool any() const { return !dingTalkWebhook.empty() || !weComWebhook.empty(); }
};

// What is wrong with the robots as typed (a Chinese message), or nothing. A webhook is an https
// address (http only to this computer, 127.0.0.1 or localhost, where nothing crosses the network):
// it carries the key to the group, which must not travel in the clear.
std::optional<std::string> ChatRobotsProblem(const ChatRobots& robots);

// A webhook or secret as it may be shown: its first characters and the length, never the
// part that grants access.
std::string MaskedSecret(const std::string& secret);

} // namespace vemto
