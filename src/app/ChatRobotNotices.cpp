/*
 * Sends texts to the DingTalk and WeCom robots, either at once on the caller's thread or through a
 * queue emptied by a worker thread. A queued text wakes the worker, which adds it to an outbox for
 * each robot set, posts what is due and sleeps until the next outbox may send. mutex_ guards the
 * queue and the robots; the outboxes belong to the worker and need no lock. Posts use a copy of
 * the robots, so a slow network does not hold up notify().
 */
#include "app/ChatRobotNotices.h"

#include "model/NoticeSummary.h"

#include <algorithm>
#include <chrono>

namespace vemto {

namespace {

std::int64_t MillisecondsSinceEpoch(TimePoint t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

} // namespace

RobotSendReport SendToChatRobots(const ChatRobots& robots, const std::string& text,
                                 const SessionOptions& options, TimePoint now, std::stop_token stop) {
    const std::string json = RobotTextMessage(text);
    RobotSendReport report;
    const auto post = [&](const char* robot, const std::string& url) {
        const RobotPostResult result = PostRobotMessage(url, json, options, stop);
        report.push_back({robot, result.sent ? std::nullopt : std::optional(result.failure)});
    };
    if (!robots.dingTalkWebhook.empty()) {
        // The DingTalk address is built for each send from the secret and the current time, while
        // the WeCom address is used as stored.
        post("钉钉群机器人",
             DingTalkPostUrl(robots.dingTalkWebhook, robots.dingTalkSecret, MillisecondsSinceEpoch(now)));
    }
    if (!robots.weComWebhook.empty()) {
        post("企业微信群机器人", robots.weComWebhook);
    }
    return report;
}

// An empty report counts as taken, so a caller has to find out separately whether a robot was set
// at all.
bool EveryRobotTookIt(const RobotSendReport& report) {
    return std::ranges::all_of(report, [](const RobotSendOutcome& outcome) { return !outcome.failure; });
}

std::string RobotSendReportText(const RobotSendReport& report) {
    std::string text;
    for (const RobotSendOutcome& outcome : report) {
        text += (text.empty() ? "" : "\n") + outcome.robot +
                (outcome.failure ? "：没有发出，" + *outcome.failure : std::string("：已发送"));
    }
    return text;
}

// The thread starts in this constructor and uses the other members at once, so thread_ must stay
// the last one declared. That order also joins it before the others are destroyed.
ChatRobotNotices::ChatRobotNotices(Clock& clock, SessionOptions options, Pauses pauses)
    : clock_(clock), options_(options), pauses_(pauses),
      thread_([this](std::stop_token stop) { work(stop); }) {}

ChatRobotNotices::~ChatRobotNotices() {
    thread_.request_stop();
    queued_.notify_all();
}

void ChatRobotNotices::setRobots(ChatRobots robots) {
    std::lock_guard lock(mutex_);
    robots_ = std::move(robots);
}

void ChatRobotNotices::notify(const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        if (!robots_.any()) {
            return;
        }
        queue_.push_back(text);
    }
    queued_.notify_all();
}

bool ChatRobotNotices::inUse() {
    std::lock_guard lock(mutex_);
    return robots_.any();
}

RobotSendReport ChatRobotNotices::sendNow(const std::string& text, std::stop_token stop) {
    ChatRobots robots;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the lock is free again before the network is used.
        robots = robots_;
    }
    return SendToChatRobots(robots, text, options_, clock_.now(), std::move(stop));
}

void ChatRobotNotices::work(std::stop_token stop) {
    while (collect(stop)) {
        sendDue(stop);
        // Notices that arrive during this sleep stay in the queue and are summed up in the next
        // message. With nothing kept there is no next time, and collect() waits for a notice
        // instead.
        if (const auto next = nextTry(); next && !clock_.waitUntil(*next, stop)) {
            return;
        }
    }
}

bool ChatRobotNotices::collect(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // The worker waits for a new notice only when nothing is kept; otherwise a message that failed
    // would not be retried until another notice came.
    const bool kept = dingTalk_.kept > 0 || weCom_.kept > 0;
    if (!kept && !queued_.wait(lock, stop, [this] { return !queue_.empty(); })) {
        return false;
    }
    for (const std::string& text : queue_) {
        for (auto [outbox, webhook] :
             {std::pair{&dingTalk_, &robots_.dingTalkWebhook}, std::pair{&weCom_, &robots_.weComWebhook}}) {
            if (!webhook->empty()) {
                // Only the number and the latest text are kept: after "a", "b" and "c" the outbox
                // holds 3 and "c".
                ++outbox->kept;
                outbox->last = text;
            }
        }
    }
    queue_.clear();
    return !stop.stop_requested();
}

void ChatRobotNotices::sendDue(std::stop_token stop) {
    ChatRobots robots;
    {
        std::lock_guard lock(mutex_);
        robots = robots_;
    }
    const TimePoint now = clock_.now();
    const auto send = [&](Outbox& outbox, const std::string& url) {
        if (outbox.kept == 0 || now < outbox.notBefore) {
            return;
        }
        if (url.empty()) { // the robot was removed meanwhile
            // The whole outbox is reset, its pause included, so a robot set again later need not
            // wait out the old one.
            outbox = {};
            return;
        }
        if (PostRobotMessage(url, RobotTextMessage(NoticeSummary(outbox.kept, outbox.last)), options_, stop)
                .sent) {
            outbox.kept = 0;
            outbox.last.clear();
            // The gap counts from the end of the post, not from now, which was read before it and
            // may be well past.
            outbox.notBefore = clock_.now() + pauses_.gap;
        } else {
            outbox.notBefore = clock_.now() + pauses_.retry; // the notices stay kept, summed up later
        }
    };
    send(dingTalk_,
         robots.dingTalkWebhook.empty()
             ? std::string()
             : DingTalkPostUrl(robots.dingTalkWebhook, robots.dingTalkSecret, MillisecondsSinceEpoch(now)));
    send(weCom_, robots.weComWebhook);
}

std::optional<TimePoint> ChatRobotNotices::nextTry() const {
    std::optional<TimePoint> next;
    for (const Outbox* outbox : {&dingTalk_, &weCom_}) {
        // The earliest time among the outboxes with something kept: with 12:01 and 12:05 the
        // worker wakes at 12:01, and sendDue() passes over the other robot.
        if (outbox->kept > 0 && (!next || outbox->notBefore < *next)) {
            next = outbox->notBefore;
        }
    }
    return next;
}

} // namespace vemto
