#pragma once

#include "store/HistoryTable.h"

#include <string>

namespace vemto {

// What a repost run and the daily reset change in the window, besides the offers' marks (which
// the OfferBook tells). The window carries each change out on its own thread; the command line
// prints; tests record.
class RunEvents {
public:
    virtual ~RunEvents() = default;

    // The controls that a run locks (run, plan, the three download buttons, add and delete
    // account) are disabled while locked is true.
    virtual void runLockChanged(bool locked) = 0;

    // A run has begun: every run, the day's run that takes over from a run still going too (the
    // lock then stays on).
    virtual void runBegan() {}

    // Progress notes for people watching an unattended run (the command line prints them);
    // the window ignores them.
    virtual void accountSignedIn(const std::string& /*userName*/, bool /*signedIn*/) {}
    virtual void repostAttemptsFailed(const std::string& /*gid*/, const std::string& /*userName*/) {}
    virtual void repostSent(const std::string& /*gid*/, const std::string& /*userName*/,
                            double /*secondsLate*/) {}
    virtual void dailyReset() {}
    // A sign-in waits for the network and is tried again later; waiting is false once it signed in
    // (or the wait ended otherwise). The window shows it as a status, not as a box.
    virtual void networkWaitChanged(const std::string& /*userName*/, bool /*waiting*/) {}
    // A repost attempt has ended and its row is in the history (daily run and immediate repost
    // alike). Called on the thread that reposted; it must not hold that thread up.
    virtual void repostRecorded(const HistoryEntry& /*entry*/) {}
    // Every worker of the day's run has ended (not when the run was stopped).
    virtual void runFinished() {}
};

} // namespace vemto
