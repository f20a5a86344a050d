#pragma once

#include "app/UiPort.h"
#include "cli/Console.h"
#include "cli/FailureProgram.h"
#include "system/Clock.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>

namespace vemto {

// The command line's UiPort. Messages go to standard error as the system words them; a
// question is printed and answered Cancel, since nobody may be there to answer it. What a run
// and the daily reset do is printed on standard output, one line per event, starting with
// the local time:
//   2024-06-10 08:00:00<TAB>signed-in<TAB>USER            (sign-in-failed when refused)
//   2024-06-10 08:00:05<TAB>reposted<TAB>GID<TAB>USER<TAB>SECONDS_LATE
//   2024-06-10 08:00:05<TAB>repost-failed<TAB>GID<TAB>USER   (every attempt failed)
//   2024-06-10 23:59:59<TAB>daily-reset
//   2024-06-10 08:00:00<TAB>run-started / run-ended
//   2024-06-10 08:00:00<TAB>waiting-for-network<TAB>USER
//   2024-06-10 08:00:00<TAB>notice<TAB>TEXT   (what background work reports without asking)
//   2024-06-10 20:00:00<TAB>power-off-in<TAB>SECONDS   (60, every ten seconds, then each of the last five)
//   2024-06-10 20:01:00<TAB>power-off / power-off-cancelled
// No password, cookie or sign-in address ever reaches it.
class PrintingUiPort : public UiPort {
public:
    PrintingUiPort(Console& console, const Clock& clock);

    void showMessage(const std::string& text, const std::string& caption = {},
                     std::stop_token stop = {}) override;
    bool askOkCancel(const std::string& text, const std::string& caption, std::stop_token stop) override;
    void notify(const std::string& text) override;

    void offerReposted(const std::string& gid, const std::string& userName) override;
    void repostedMarksCleared() override;
    void runLockChanged(bool locked) override;
    void runBegan() override;
    void accountSignedIn(const std::string& userName, bool signedIn) override;
    void repostAttemptsFailed(const std::string& gid, const std::string& userName) override;
    void repostSent(const std::string& gid, const std::string& userName, double secondsLate) override;
    void dailyReset() override;
    void offerRepostedNow(int row, const std::string& gid) override;
    void networkWaitChanged(const std::string& userName, bool waiting) override;
    void repostRecorded(const HistoryEntry& entry) override;
    void powerOffCountdown(int secondsLeft) override;
    void powerOffCountdownEnded(bool poweringOff) override;

    // The program that is told of every failed repost of a run (none: nullptr). A refused
    // sign-in fails every waiting offer of its account; the program hears of it once a day.
    void setFailureProgram(FailureProgram* program);

    // Waits until a run that has started has ended (or stop is requested); true when it has.
    bool waitForRunEnd(std::stop_token stop);

private:
    void event(std::string_view fields);

    Console& console_;
    const Clock& clock_;

    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool running_ = false;
    bool runEnded_ = false;
    FailureProgram* failureProgram_ = nullptr; // guarded by mutex_
    std::set<std::string> refusalsTold_;       // guarded by mutex_; users, cleared each day
};

} // namespace vemto
