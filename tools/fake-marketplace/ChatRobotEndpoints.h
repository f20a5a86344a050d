#pragma once

#include <httplib.h>
#include <mutex>
#include <string>
#include <vector>

namespace fakemarket {

// The two group-chat robots Vemto posts notices to, on the simulator's own port: DingTalk's
// (POST /robot/send?access_token=..., signed with timestamp and sign when a secret is set) and
// WeCom's (POST /cgi-bin/webhook/send?key=...). They answer as the services do, {"errcode":0},
// or a non-zero errcode for a bad signature or body, and keep every message they took.
class ChatRobotEndpoints {
public:
    void install(httplib::Server& server);

private:
    void dingTalk(const httplib::Request& request, httplib::Response& response);
    void weCom(const httplib::Request& request, httplib::Response& response);
    // POST /__sim/robot {"dingtalk_secret":"SEC..."}: the secret DingTalk's signatures are checked with.
    void configure(const httplib::Request& request, httplib::Response& response);
    // GET /__sim/robot-messages: one JSON line per message taken, {"robot","token","content"}.
    void list(httplib::Response& response);
    void take(const std::string& robot, const std::string& token, const httplib::Request& request,
              httplib::Response& response);

    std::mutex mutex_;
    std::string dingTalkSecret_;
    std::vector<std::string> messages_;
};

} // namespace fakemarket
