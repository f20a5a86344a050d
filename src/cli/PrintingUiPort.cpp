/*
 * Reports what runs and background work do as timestamped, tab-separated lines, all built through
 * event, while messages and questions go to the console's message channel. The state behind mutex_
 * serves two further jobs: letting waitForRunEnd block until runLockChanged reports the end of a
 * run, and passing failed reposts to the failure program.
 */
#include "cli/PrintingUiPort.h"

#include "cli/OutputField.h"
#include "system/LocalCalendar.h"

#include <cstdio>
#include <string>

namespace vemto {

PrintingUiPort::PrintingUiPort(Console& console, const Clock& clock) : console_(console), clock_(clock) {}

void PrintingUiPort::showMessage(const std::string& text, const std::string& /*caption*/,
                                 std::stop_token /*stop*/) {
    console_.message(text);
}

bool PrintingUiPort::askOkCancel(const std::string& text, const std::string& /*caption*/,
                                 std::stop_token /*stop*/) {
    console_.message(text);
    return false;
}

void PrintingUiPort::event(std::string_view fields) {
    console_.result(FormatLocalTimestamp(clock_.now()) + "\t" + std::string(fields));
}

void PrintingUiPort::offerReposted(const std::string& /*gid*/, const std::string& /*userName*/) {
    // repostSent tells the same with its lateness.
}

void PrintingUiPort::repostedMarksCleared() {
    // dailyReset tells it once the store is cleared too.
}

// Only a change of state counts: an unlock before any lock returns early, so it neither sets
// runEnded_ nor prints run-ended.
void PrintingUiPort::runLockChanged(bool locked) {
    {
        std::lock_guard lock(mutex_);
        if (locked == running_) {
            return; // stopping a run that is not going changes nothing
        }
        running_ = locked;
        if (!locked) {
            runEnded_ = true;
        }
    }
    changed_.notify_all();
    if (!locked) {
        event("run-ended"); // run-started is told for each run by runBegan
    }
}

void PrintingUiPort::runBegan() {
    event("run-started");
}

// The result is the predicate's value when waiting stops, so a stop request gives false unless a
// run has ended. runEnded_ is not set back, so once one run has ended, later calls return true at
// once.
bool PrintingUiPort::waitForRunEnd(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    return changed_.wait(lock, stop, [this] { return runEnded_; });
}

void PrintingUiPort::accountSignedIn(const std::string& userName, bool signedIn) {
    event(std::string(signedIn ? "signed-in\t" : "sign-in-failed\t") + OutputField(userName));
}

void PrintingUiPort::repostAttemptsFailed(const std::string& gid, const std::string& userName) {
    event("repost-failed\t" + OutputField(gid) + "\t" + OutputField(userName));
}

void PrintingUiPort::setFailureProgram(FailureProgram* program) {
    std::lock_guard lock(mutex_);
    failureProgram_ = program;
}

void PrintingUiPort::repostRecorded(const HistoryEntry& entry) {
    if (entry.outcome != RepostOutcome::Failed) {
        return;
    }
    // The lock is held through failed(), so setFailureProgram cannot swap the program during the
    // call. failed() must therefore not call back into a method that takes mutex_.
    std::lock_guard lock(mutex_);
    if (!failureProgram_) {
        return;
    }
    // insert reports false for a user already in the set, which drops the repeat. Other failure
    // details skip the set and are passed on each time.
    if (entry.detail == kSignInRefusedDetail && !refusalsTold_.insert(entry.userName).second) {
        return;
    }
    failureProgram_->failed(entry);
}

void PrintingUiPort::repostSent(const std::string& gid, const std::string& userName, double secondsLate) {
    char late[32];
    std::snprintf(late, sizeof late, "%.3f", secondsLate);
    event("reposted\t" + OutputField(gid) + "\t" + OutputField(userName) + "\t" + late);
}

void PrintingUiPort::dailyReset() {
    {
        // After this clearing, a user's next refused sign-in reaches the failure program again.
        std::lock_guard lock(mutex_);
        refusalsTold_.clear();
    }
    event("daily-reset");
}

void PrintingUiPort::offerRepostedNow(int /*row*/, const std::string& /*gid*/) {
    // The repost command prints its own outcome per offer.
}

void PrintingUiPort::notify(const std::string& text) {
    event("notice\t" + OutputField(text));
}

void PrintingUiPort::networkWaitChanged(const std::string& userName, bool waiting) {
    if (waiting) {
        event("waiting-for-network\t" + OutputField(userName));
    }
}

void PrintingUiPort::powerOffCountdown(int secondsLeft) {
    // Counting down from 60 prints 60, 50, 40, 30, 20, 10, then 5, 4, 3, 2, 1.
    if (secondsLeft % 10 == 0 || secondsLeft <= 5) {
        event("power-off-in\t" + std::to_string(secondsLeft));
    }
}

void PrintingUiPort::powerOffCountdownEnded(bool poweringOff) {
    event(poweringOff ? "power-off" : "power-off-cancelled");
}

} // namespace vemto
