/*
 * Simulates the webhook endpoints of the DingTalk and WeCom chat robots. Both kinds of message end
 * in one shared method that checks them and stores them with the robot's name and token. Two more
 * endpoints under /__sim serve the tests: one sets the secret that DingTalk messages must be
 * signed with, the other returns what was stored. The server may run handlers on several threads,
 * so the secret and the messages are touched only under the mutex.
 */
#include "ChatRobotEndpoints.h"

#include <nlohmann/json.hpp>
#include <sodium.h>

namespace fakemarket {

namespace {

constexpr const char* kJson = "application/json";

void Answer(httplib::Response& response, int code, const std::string& message) {
    // The HTTP status is left alone, so a refusal shows only in errcode, where 0 means accepted.
    response.set_content(nlohmann::json{{"errcode", code}, {"errmsg", message}}.dump(), kJson);
}

// DingTalk's signature: base64 of HMAC-SHA256("timestamp\nsecret") keyed with the secret.
std::string Signature(const std::string& secret, const std::string& timestamp) {
    const std::string text = timestamp + "\n" + secret;
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    // The multi-part calls are used because they take a key of any length; the single-call form
    // expects one of fixed size.
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    crypto_auth_hmacsha256_final(&state, mac);
    // Room for the text and its closing zero: a MAC of 32 bytes needs 44 characters and so 45
    // bytes.
    char base64[sodium_base64_ENCODED_LEN(sizeof mac, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(base64, sizeof base64, mac, sizeof mac, sodium_base64_VARIANT_ORIGINAL);
    return base64;
}

} // namespace

void ChatRobotEndpoints::install(httplib::Server& server) {
    using httplib::Request;
    using httplib::Response;
    // The handlers keep a pointer to this object, so it must live as long as the server can call
    // them.
    server.Post("/robot/send", [this](const Request& rq, Response& rs) { dingTalk(rq, rs); });
    server.Post("/cgi-bin/webhook/send", [this](const Request& rq, Response& rs) { weCom(rq, rs); });
    server.Post("/__sim/robot", [this](const Request& rq, Response& rs) { configure(rq, rs); });
    server.Get("/__sim/robot-messages", [this](const Request&, Response& rs) { list(rs); });
}

void ChatRobotEndpoints::dingTalk(const httplib::Request& request, httplib::Response& response) {
    std::string secret;
    {
        std::lock_guard lock(mutex_);
        // Copied in a block of its own, because take locks the same mutex later on. An empty
        // secret switches the signature check off.
        secret = dingTalkSecret_;
    }
    // httplib has already decoded the query: sign is the base64 text itself.
    if (!secret.empty() &&
        (!request.has_param("timestamp") ||
         request.get_param_value("sign") != Signature(secret, request.get_param_value("timestamp")))) {
        Answer(response, 310000, "sign not match");
        return;
    }
    take("dingtalk", request.get_param_value("access_token"), request, response);
}

void ChatRobotEndpoints::weCom(const httplib::Request& request, httplib::Response& response) {
    take("wecom", request.get_param_value("key"), request, response);
}

void ChatRobotEndpoints::take(const std::string& robot, const std::string& token,
                              const httplib::Request& request, httplib::Response& response) {
    // Without exceptions: text that is not JSON gives a discarded value, which the next check
    // refuses.
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    // The order matters: on a const value, [] must not be used with a key that is absent, so each
    // contains comes before the access it protects.
    if (token.empty() || body.is_discarded() || body.value("msgtype", "") != "text" ||
        !body.contains("text") || !body["text"].is_object() || !body["text"].contains("content") ||
        !body["text"]["content"].is_string()) {
        Answer(response, 40035, "invalid message");
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Stored as JSON on a single line. A line break in the content is escaped by dump, so the
        // list can separate messages by newlines.
        messages_.push_back(
            nlohmann::json{{"robot", robot}, {"token", token}, {"content", body["text"]["content"]}}.dump());
    }
    Answer(response, 0, "ok");
}

void ChatRobotEndpoints::configure(const httplib::Request& request, httplib::Response& response) {
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        response.status = 400;
        return;
    }
    std::lock_guard lock(mutex_);
    // A body without this key clears the secret, and unsigned messages are accepted again.
    dingTalkSecret_ = body.value("dingtalk_secret", "");
}

void ChatRobotEndpoints::list(httplib::Response& response) {
    std::string lines;
    {
        std::lock_guard lock(mutex_);
        // Oldest first. Reading does not remove anything, so a later request returns these lines
        // again.
        for (const std::string& message : messages_) {
            lines += message + '\n';
        }
    }
    response.set_content(lines, "application/x-ndjson");
}

} // namespace fakemarket
