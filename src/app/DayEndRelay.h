#pragma once

#include "run/RunEvents.h"

#include <functional>

namespace vemto {

// The run's events as the front end hears them, and the end of the day's run also told to
// dayEnded (the group-chat robots' summary of the day), the beginning of each run to began.
class DayEndRelay : public RunEvents {
public:
    DayEndRelay(RunEvents& target, std::function<void()> dayEnded, std::function<void()> began)
        : target_(target), dayEnded_(std::move(dayEnded)), began_(std::move(began)) {}

    void runLockChanged(bool locked) override { target_.runLockChanged(locked); }
    void runBegan() override {
        began_();
        target_.runBegan();
    }
    void accountSignedIn(const std::string& userName, bool signedIn) override {
        target_.accountSignedIn(userName, signedIn);
    }
    void repostAttemptsFailed(const std::string& gid, const std::string& userName) override {
        target_.repostAttemptsFailed(gid, userName);
    }
    void repostSent(const std::string& gid, const std::string& userName, double secondsLate) override {
        target_.repostSent(gid, userName, secondsLate);
    }
    void dailyReset() override { target_.dailyReset(); }
    void networkWaitChanged(const std::string& userName, bool waiting) override {
        target_.networkWaitChanged(userName, waiting);
    }
    void repostRecorded(const HistoryEntry& entry) override { target_.repostRecorded(entry); }
    void runFinished() override {
        target_.runFinished();
        dayEnded_();
    }

private:
    RunEvents& target_;
    std::function<void()> dayEnded_;
    std::function<void()> began_;
};

} // namespace vemto
