#pragma once

#include <stop_token>
#include <string>

namespace vemto {

// How the core shows a message box and asks a question. The window shows modal boxes
// (on its own thread, holding up only the thread that asked), the command line prints,
// tests record and answer from a script. A stop request on the token releases a
// thread that waits for an answer: showMessage then returns and askOkCancel gives false.
class Messenger {
public:
    virtual ~Messenger() = default;

    // A message box with an OK button; an empty caption means the program's name.
    virtual void showMessage(const std::string& text, const std::string& caption = {},
                             std::stop_token stop = {}) = 0;
    // A question with OK and Cancel; true for OK.
    virtual bool askOkCancel(const std::string& text, const std::string& caption,
                             std::stop_token stop = {}) = 0;
    // A notice that waits for nobody: what background work has to say (the window shows it in
    // its status line and the tray, the command line prints an event line).
    virtual void notify(const std::string& text) = 0;
};

// The Messenger of background work, which never waits for a click: every box it is asked for
// becomes a notice of the messenger it wraps, and a question is answered Cancel.
class NoticeMessenger : public Messenger {
public:
    explicit NoticeMessenger(Messenger& target) : target_(target) {}

    void showMessage(const std::string& text, const std::string& /*caption*/ = {},
                     std::stop_token /*stop*/ = {}) override {
        target_.notify(text);
    }
    bool askOkCancel(const std::string& text, const std::string& /*caption*/,
                     std::stop_token /*stop*/ = {}) override {
        target_.notify(text);
        return false;
    }
    void notify(const std::string& text) override { target_.notify(text); }

private:
    Messenger& target_;
};

} // namespace vemto
