/*
 * Builds text messages for a chat robot's webhook and posts them. DingTalkPostUrl prepares the
 * address, signed if there is a secret, RobotTextMessage the JSON body, and PostRobotMessage sends
 * both. Success takes three checks in turn: the transfer worked, the HTTP status lies in 200 to
 * 299, and the body reports errcode 0. A failure at any of them returns a text for the user.
 */
#include "web/ChatRobotPost.h"

#include "model/RepostUrl.h"
#include "web/HttpSession.h"
#include "web/NetworkErrorText.h"

#include <cstdio>
#include <sodium.h>

namespace vemto {

namespace {

// A robot's answer is a few dozen bytes; more is no robot.
constexpr std::size_t kAnswerLimit = 4096;

void AppendJsonString(std::string& json, std::string_view text) {
    json += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            json += "\\\"";
            break;
        case '\\':
            json += "\\\\";
            break;
        case '\n':
            json += "\\n";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                json += escaped;
            } else {
                json += c; // UTF-8 passes as it is
            }
        }
    }
    json += '"';
}

// The errcode of a robot's answer ({"errcode":0,"errmsg":"ok"}); -1 when it has none.
long ErrorCode(std::string_view answer) {
    const std::size_t key = answer.find("\"errcode\"");
    if (key == std::string_view::npos) {
        return -1;
    }
    std::size_t i = answer.find(':', key);
    if (i == std::string_view::npos) {
        return -1;
    }
    ++i;
    while (i < answer.size() && answer[i] == ' ') {
        ++i;
    }
    // A negative or quoted code ends up here as -1, which PostRobotMessage treats as a refusal
    // like any other code but 0.
    if (i == answer.size() || answer[i] < '0' || answer[i] > '9') {
        return -1;
    }
    long code = 0;
    for (; i < answer.size() && answer[i] >= '0' && answer[i] <= '9' && code < 1000000000; ++i) {
        code = code * 10 + (answer[i] - '0');
    }
    return code;
}

// Why a robot's server refused a message, in the seller's words: the codes a robot answers with.
std::string RobotStatusText(long status) {
    const std::string code = "（HTTP 状态 " + std::to_string(status) + "）";
    switch (status) {
    case 401:
    case 403:
        return "没有权限：机器人地址或加签密钥不对" + code;
    case 404:
        return "找不到这个机器人：Webhook 地址不对，或机器人已被删除" + code;
    case 429:
        return "发送太频繁，请稍后再试" + code;
    default:
        break;
    }
    if (status >= 500) {
        return "群机器人的服务器出错，请稍后再试" + code;
    }
    return "群机器人的服务器拒收了消息" + code;
}

} // namespace

std::string DingTalkSignature(std::string_view secret, std::int64_t timestampMs) {
    static const bool sodiumReady = sodium_init() >= 0; // idempotent; picks the fastest code
    (void)sodiumReady;
    // The secret serves twice, as the HMAC key and as the second line of the signed text. The time
    // must be the one sent in the URL, or the signature will not match.
    const std::string signedText = std::to_string(timestampMs) + "\n" + std::string(secret);
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(signedText.data()),
                                  signedText.size());
    crypto_auth_hmacsha256_final(&state, mac);
    char base64[sodium_base64_ENCODED_LEN(sizeof mac, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(base64, sizeof base64, mac, sizeof mac, sodium_base64_VARIANT_ORIGINAL);
    return base64;
}

std::string DingTalkPostUrl(const std::string& webhook, std::string_view secret, std::int64_t timestampMs) {
    if (secret.empty()) {
        return webhook;
    }
    // A webhook that already has a query gets "&", so its own parameters stay intact.
    const char separator = webhook.find('?') == std::string::npos ? '?' : '&';
    return webhook + separator + "timestamp=" + std::to_string(timestampMs) +
           "&sign=" + PercentEncode(DingTalkSignature(secret, timestampMs));
}

std::string RobotTextMessage(std::string_view text) {
    std::string json = R"({"msgtype":"text","text":{"content":)";
    AppendJsonString(json, text);
    json += "}}";
    return json;
}

RobotPostResult PostRobotMessage(const std::string& url, const std::string& json,
                                 const SessionOptions& options, std::stop_token stop) {
    HttpSession session(options, nullptr);
    std::string answerText;
    const HttpAnswer answer = session.postJson(
        url, json,
        [&](std::string_view piece) {
            // Cuts each piece to the room left: with 4000 bytes held, a piece of 500 adds 96, and
            // the callback then returns false at 4096.
            answerText.append(piece.substr(0, kAnswerLimit - std::min(kAnswerLimit, answerText.size())));
            return answerText.size() < kAnswerLimit;
        },
        stop);
    if (answer.failed()) {
        return {false, NetworkErrorText(answer.result)};
    }
    if (answer.status < 200 || answer.status > 299) {
        return {false, RobotStatusText(answer.status)};
    }
    // A robot can refuse a message under a good HTTP status, so the body decides. An answer
    // without an errcode gives -1 and fails too.
    const long code = ErrorCode(answerText);
    if (code != 0) {
        return {false, "群机器人拒收了消息（errcode " + std::to_string(code) + "）"};
    }
    return {true, {}};
}

} // namespace vemto
