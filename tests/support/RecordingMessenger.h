#pragma once

#include "model/Messenger.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace vemto::test {

// Records every message and question; questions are answered from a script
// (OK when the script is empty).
class RecordingMessenger : public Messenger {
public:
    struct Entry {
        std::string text;
        std::string caption;
    };

    void showMessage(const std::string& text, const std::string& caption, std::stop_token stop) override;
    bool askOkCancel(const std::string& text, const std::string& caption, std::stop_token stop) override;
    void notify(const std::string& text) override;

    void answerNext(bool ok);
    std::vector<Entry> messages() const;
    std::vector<std::string> texts() const;
    std::vector<Entry> questions() const;
    std::vector<std::string> notices() const;

private:
    mutable std::mutex mutex_;
    std::vector<Entry> messages_;
    std::vector<Entry> questions_;
    std::vector<std::string> notices_;
    std::deque<bool> answers_;
};

} // namespace vemto::test
