/*
 * Checks the group-chat robot settings and masks their secrets for display. ChatRobotsProblem
 * returns the first problem it meets, so a second one shows up only after the first is corrected.
 */
#include "model/ChatRobots.h"

#include <algorithm>

namespace vemto {

namespace {

bool HasBlank(const std::string& text) {
    // Taken as unsigned char, because bytes of UTF-8 characters can be negative as plain char and
    // would then count as blanks.
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

bool IsWebhookAddress(const std::string& url) {
    return url.starts_with("https://") || url.starts_with("http://127.0.0.1:") ||
           url.starts_with("http://127.0.0.1/") || url.starts_with("http://localhost:") ||
           url.starts_with("http://localhost/");
}

std::optional<std::string> WebhookProblem(const std::string& url, const char* robot) {
    if (url.empty()) {
        return std::nullopt;
    }
    if (HasBlank(url) || !IsWebhookAddress(url) || url.find('/', url.find("//") + 2) == std::string::npos) {
        return std::string(robot) +
               "的 Webhook 地址不对：应是以 https:// 开头的完整地址（从群机器人设置里复制）";
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> ChatRobotsProblem(const ChatRobots& robots) {
    if (auto problem = WebhookProblem(robots.dingTalkWebhook, "钉钉群机器人")) {
        return problem;
    }
    if (auto problem = WebhookProblem(robots.weComWebhook, "企业微信群机器人")) {
        return problem;
    }
    if (!robots.dingTalkSecret.empty() && robots.dingTalkWebhook.empty()) {
        return "设置了钉钉加签密钥，但没有钉钉群机器人的 Webhook 地址";
    }
    if (HasBlank(robots.dingTalkSecret)) {
        return "钉钉加签密钥不能含空格";
    }
    return std::nullopt;
}

std::string MaskedSecret(const std::string& secret) {
    if (secret.empty()) {
        return {};
    }
    // Up to the query of a webhook (the host and path say which service it is), else 3 characters.
    const std::size_t query = secret.find('?');
    // A quarter of the length caps the part shown of short secrets: 8 characters show 2, 3 show
    // none, and 12 or more show 3.
    const std::size_t shown =
        query != std::string::npos ? query + 1 : std::min<std::size_t>(3, secret.size() / 4);
    return secret.substr(0, shown) + "…（" + std::to_string(secret.size()) + " 个字符）";
}

} // namespace vemto
