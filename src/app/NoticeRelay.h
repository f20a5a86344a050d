#pragma once

#include "app/ChatRobotNotices.h"
#include "model/Messenger.h"

#include <atomic>

namespace vemto {

// The messenger behind the core's notices: everything goes to the front end (the window, the
// command line), and each notice to the group-chat robots too while they are in use.
class NoticeRelay : public Messenger {
public:
    explicit NoticeRelay(Messenger& target) : target_(target) {}

    // The robots the notices go to besides the front end; null: none.
    void useRobots(ChatRobotNotices* robots) { robots_ = robots; }
    ChatRobotNotices* robots() const { return robots_; }

    void showMessage(const std::string& text, const std::string& caption = {},
                     std::stop_token stop = {}) override {
        target_.showMessage(text, caption, std::move(stop));
    }
    bool askOkCancel(const std::string& text, const std::string& caption,
                     std::stop_token stop = {}) override {
        return target_.askOkCancel(text, caption, std::move(stop));
    }
    void notify(const std::string& text) override;

private:
    Messenger& target_;
    std::atomic<ChatRobotNotices*> robots_ = nullptr;
};

} // namespace vemto
