#pragma once

#include "web/SessionOptions.h"

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>

namespace vemto {

// DingTalk's signature of a robot message: HMAC-SHA256 of "timestamp\nsecret" keyed with the
// secret, in base64 (not yet percent-encoded).
std::string DingTalkSignature(std::string_view secret, std::int64_t timestampMs);

// The address a DingTalk message is posted to: the webhook with timestamp and sign added when
// the robot has a secret.
std::string DingTalkPostUrl(const std::string& webhook, std::string_view secret, std::int64_t timestampMs);

// A text message as both robots take it: {"msgtype":"text","text":{"content":"..."}}.
std::string RobotTextMessage(std::string_view text);

// How a post to a robot ended: sent, or why not (a Chinese text, without the webhook).
struct RobotPostResult {
    bool sent = false;
    std::string failure;
};

// Posts a message (over HTTPS the certificate is checked) and reads the robot's answer, which
// both services give as {"errcode":0,...} for a message taken.
RobotPostResult PostRobotMessage(const std::string& url, const std::string& json,
                                 const SessionOptions& options, std::stop_token stop = {});

} // namespace vemto
