/*
 * Keeps one text line for each call made on the port, in the order the lines were added, so that a
 * test can read the history or wait for a step in it. Some calls also go to the messenger or
 * events member, while the others leave nothing but their line. The lines go in through add, and
 * mutex_ guards them, because the calls may come from another thread than the test's.
 */
#include "support/RecordingUiPort.h"

#include <algorithm>

namespace vemto::test {

namespace {
const char* OutcomeName(DownloadOutcome outcome) {
    switch (outcome) {
    case DownloadOutcome::Completed:
        return "Completed";
    case DownloadOutcome::SignInFailed:
        return "SignInFailed";
    case DownloadOutcome::SignInRefused:
        return "SignInRefused";
    case DownloadOutcome::CountUnreadable:
        return "CountUnreadable";
    case DownloadOutcome::Incomplete:
        return "Incomplete";
    case DownloadOutcome::EmptyDeclined:
        return "EmptyDeclined";
    case DownloadOutcome::StoreFailed:
        return "StoreFailed";
    case DownloadOutcome::Stopped:
        return "Stopped";
    }
    // Reached only by a value outside the cases above. With no default case, compilers can warn
    // when a new outcome has no name here.
    return "?";
}
} // namespace

void RecordingUiPort::add(std::string line) {
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    // Notified after the lock is released, so a woken waitFor does not run into a mutex still held
    // here.
    added_.notify_all();
}

void RecordingUiPort::showMessage(const std::string& text, const std::string& caption, std::stop_token stop) {
    messenger.showMessage(text, caption, stop);
    // Added after the messenger has the message, so a test that waited for this line finds it
    // there.
    add("message " + text);
}

void RecordingUiPort::notify(const std::string& text) {
    messenger.notify(text);
    add("notice " + text);
}

bool RecordingUiPort::askOkCancel(const std::string& text, const std::string& caption, std::stop_token stop) {
    // Added before the answer, unlike the message line, so a test can see the question while its
    // answer is still awaited.
    add("question " + text);
    return messenger.askOkCancel(text, caption, stop);
}

void RecordingUiPort::offerReposted(const std::string& gid, const std::string& userName) {
    events.offerReposted(gid, userName);
    add("reposted " + gid);
}

void RecordingUiPort::repostedMarksCleared() {
    events.repostedMarksCleared();
    add("cleared");
}

void RecordingUiPort::runLockChanged(bool locked) {
    events.runLockChanged(locked);
    add(locked ? "lock on" : "lock off");
}

void RecordingUiPort::runBegan() {
    add("run began");
}

void RecordingUiPort::offerRepostedNow(int row, const std::string& gid) {
    events.offerRepostedNow(row, gid);
    add("now " + std::to_string(row) + " " + gid);
}

void RecordingUiPort::offersReplaced(const std::string& userName) {
    add("offers replaced " + userName);
}

void RecordingUiPort::offersCleared(const std::string& userName) {
    add("offers cleared " + userName);
}

void RecordingUiPort::accountRemoved(const std::string& userName) {
    add("deleted " + userName);
}

void RecordingUiPort::progressRange(int published) {
    add("download range " + std::to_string(published));
}

void RecordingUiPort::finished(DownloadOutcome outcome) {
    add(std::string("download ") + OutcomeName(outcome));
}

void RecordingUiPort::networkWaitChanged(const std::string& userName, bool waiting) {
    add((waiting ? "network wait " : "network back ") + userName);
}

std::vector<std::string> RecordingUiPort::lines() const {
    // The copy is made under the lock, so the caller can walk through it while lines are still
    // being added.
    std::lock_guard lock(mutex_);
    return lines_;
}

std::size_t RecordingUiPort::count(const std::string& line) const {
    std::lock_guard lock(mutex_);
    // Whole lines are compared: "download range 3" does not count "download range 30".
    return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
}

bool RecordingUiPort::waitFor(const std::string& line, std::size_t wanted) const {
    std::unique_lock lock(mutex_);
    // Lines recorded before the call count too, so waiting for a second occurrence needs wanted =
    // 2. The mutex is free during the wait, which lets add go on, and the result is false when the
    // time runs out.
    return added_.wait_for(lock, std::chrono::seconds(20), [&] {
        return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line)) >= wanted;
    });
}

} // namespace vemto::test
