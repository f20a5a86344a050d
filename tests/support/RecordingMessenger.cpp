/*
 * Stands in for the user in tests: messages, notices and questions go into separate lists, and
 * nothing blocks on a person. The code under test may call it from other threads, so each method
 * takes the one mutex, and the readers return copies that stay valid while more is recorded.
 */
#include "support/RecordingMessenger.h"

namespace vemto::test {

void RecordingMessenger::showMessage(const std::string& text, const std::string& caption, std::stop_token) {
    std::lock_guard lock(mutex_);
    messages_.push_back({text, caption});
}

void RecordingMessenger::notify(const std::string& text) {
    std::lock_guard lock(mutex_);
    notices_.push_back(text);
}

std::vector<std::string> RecordingMessenger::notices() const {
    std::lock_guard lock(mutex_);
    return notices_;
}

bool RecordingMessenger::askOkCancel(const std::string& text, const std::string& caption, std::stop_token) {
    std::lock_guard lock(mutex_);
    questions_.push_back({text, caption});
    // The question is recorded whether or not an answer is scripted. After a single
    // answerNext(false), the first question gets Cancel and the next one OK.
    if (answers_.empty()) {
        return true;
    }
    const bool ok = answers_.front();
    answers_.pop_front();
    return ok;
}

void RecordingMessenger::answerNext(bool ok) {
    std::lock_guard lock(mutex_);
    answers_.push_back(ok);
}

std::vector<RecordingMessenger::Entry> RecordingMessenger::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

// Covers showMessage() only; texts given to notify() are in notices().
std::vector<std::string> RecordingMessenger::texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const auto& entry : messages_) {
        texts.push_back(entry.text);
    }
    return texts;
}

std::vector<RecordingMessenger::Entry> RecordingMessenger::questions() const {
    std::lock_guard lock(mutex_);
    return questions_;
}

} // namespace vemto::test
