#pragma once

#include "model/ChatRobots.h"
#include "system/Clock.h"
#include "web/ChatRobotPost.h"
#include "web/SessionOptions.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vemto {

// What "发送测试消息" and "vemto-cli notify-test" send.
inline constexpr const char* kRobotTestMessage = "Vemto 测试消息：群机器人已设置好，重发的通知会发到这个群。";

// How one robot took a message.
struct RobotSendOutcome {
    std::string robot;                  // "钉钉群机器人" or "企业微信群机器人"
    std::optional<std::string> failure; // why it was not sent; nothing when it was
    bool operator==(const RobotSendOutcome&) const = default;
};
using RobotSendReport = std::vector<RobotSendOutcome>;

// Sends text to every robot set, now and on the caller's thread: each is tried, whatever became
// of the one before, and has its outcome in the report (in the order DingTalk, WeCom).
RobotSendReport SendToChatRobots(const ChatRobots& robots, const std::string& text,
                                 const SessionOptions& options, TimePoint now, std::stop_token stop = {});
bool EveryRobotTookIt(const RobotSendReport& report);
// One line per robot: "钉钉群机器人：已发送" or "企业微信群机器人：没有发出，" and why.
std::string RobotSendReportText(const RobotSendReport& report);

// Passes the notices of background work on to the seller's group-chat robots, from a thread of
// its own, so a notice never waits for the network: at most one message a minute (what comes
// sooner is summed up in the next one, as the tray does), and a message that could not be sent
// is tried again after a pause, the notices that came meanwhile summed up with it.
class ChatRobotNotices {
public:
    // How long to wait between two messages, and after a failed send.
    struct Pauses {
        std::chrono::milliseconds gap{std::chrono::minutes(1)};
        std::chrono::milliseconds retry{std::chrono::minutes(5)};
    };

    ChatRobotNotices(Clock& clock, SessionOptions options, Pauses pauses);
    ChatRobotNotices(Clock& clock, SessionOptions options) : ChatRobotNotices(clock, options, Pauses{}) {}
    ~ChatRobotNotices();
    ChatRobotNotices(const ChatRobotNotices&) = delete;
    ChatRobotNotices& operator=(const ChatRobotNotices&) = delete;

    // The robots to send to from now on; none set: notices are dropped.
    void setRobots(ChatRobots robots);
    bool inUse();
    // Queues a notice; returns at once.
    void notify(const std::string& text);
    // Sends text to every robot set now, on the caller's thread (see SendToChatRobots).
    RobotSendReport sendNow(const std::string& text, std::stop_token stop = {});

private:
    // What one robot still has to send: the notices kept since its last message.
    struct Outbox {
        int kept = 0;
        std::string last;
        TimePoint notBefore{}; // the gap after a message, or the pause after a failed send
    };

    void work(std::stop_token stop);
    // Moves the queued notices into the outboxes of the robots set; false when stopped while
    // nothing was queued or kept.
    bool collect(std::stop_token stop);
    void sendDue(std::stop_token stop);
    std::optional<TimePoint> nextTry() const;

    Clock& clock_;
    const SessionOptions options_;
    const Pauses pauses_;
    std::mutex mutex_;
    std::condition_variable_any queued_;
    std::deque<std::string> queue_;
    ChatRobots robots_;
    Outbox dingTalk_; // used by the thread alone
    Outbox weCom_;
    std::jthread thread_;
};

} // namespace vemto
