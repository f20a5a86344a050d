/*
 * Turns each event into a line of text and appends it through add(), which takes the lock, so
 * events from several threads end up in one common order.
 */
#include "support/RecordingRunEvents.h"

#include <algorithm>

namespace vemto::test {

void RecordingRunEvents::add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
}

void RecordingRunEvents::offerReposted(const std::string& gid, const std::string&) {
    // The user name is left out, so a test cannot tell from the line whose offer it was.
    add("reposted " + gid);
}

void RecordingRunEvents::repostedMarksCleared() {
    add("cleared");
}

void RecordingRunEvents::runLockChanged(bool locked) {
    add(locked ? "lock on" : "lock off");
}

void RecordingRunEvents::offerRepostedNow(int row, const std::string& gid) {
    add("now " + std::to_string(row) + " " + gid);
}

std::vector<std::string> RecordingRunEvents::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::size_t RecordingRunEvents::count(const std::string& line) const {
    std::lock_guard lock(mutex_);
    // Compares whole lines: "reposted 100" does not count "reposted 1001".
    return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
}

} // namespace vemto::test
