#pragma once

#include "run/ImmediateRepost.h"
#include "run/RunEvents.h"
#include "run/platform/ClockSetter.h"
#include "run/platform/PowerControl.h"
#include "store/OfferBookEvents.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace vemto::test {

// Records what a run, the daily reset and an immediate repost change in the window (the marks
// through the offer book's events), in order.
class RecordingRunEvents : public OfferBookEvents, public RunEvents, public ImmediateRepostEvents {
public:
    void offerReposted(const std::string& gid, const std::string& userName) override;
    void repostedMarksCleared() override;
    void runLockChanged(bool locked) override;
    void offerRepostedNow(int row, const std::string& gid) override;

    // Every event as one line, e.g. "reposted 1001", "cleared", "lock on", "lock off",
    // "now 3 1001".
    std::vector<std::string> lines() const;
    std::size_t count(const std::string& line) const;

private:
    void add(std::string line);
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Counts power-off requests instead of powering anything off.
class RecordingPowerControl : public PowerControl {
public:
    void powerOff() override { ++requests; }
    std::atomic<int> requests{0};
};

// Records clock settings instead of setting the clock.
class RecordingClockSetter : public ClockSetter {
public:
    void setClock(TimePoint t) override { settings.push_back(t); }
    std::vector<TimePoint> settings;
};

} // namespace vemto::test
