#pragma once

#include "model/Messenger.h"
#include "model/PlannedTime.h"
#include "run/ImmediateRepost.h"
#include "run/RunEvents.h"
#include "web/DownloadEvents.h"

#include <string>

namespace vemto {

// Everything the core shows or asks of the person in front of it: message boxes and
// questions, what a run, the daily reset, an immediate repost and a download change in the
// view. The window forwards each call to its own thread (a box asked for by a background
// thread holds up only that thread); the command line prints; tests record.
class UiPort : public Messenger, public RunEvents, public ImmediateRepostEvents, public DownloadEvents {
public:
    // A run's sign-in waits for the network and tries again later; shown in the window as a
    // status, not as a box. waiting is false once it signed in or the wait ended otherwise.
    void networkWaitChanged(const std::string& userName, bool waiting) override = 0;
    // An immediate repost has worked through its selection (or was stopped); a new one may
    // start. Called on the repost's thread after immediateRepostRunning() turned false.
    virtual void immediateRepostFinished() {}
    // A plan has been applied: the offers of plan now have its times, in the store and in memory.
    // With relistEveryOffer the list shows every offer of every account afterwards; otherwise its
    // rows of the plan's offers show their new times.
    virtual void plannedTimesApplied(const Plan& /*plan*/, bool /*relistEveryOffer*/) {}
    // A stored account is in memory with its offers: the start-up loads them one after the other,
    // on its own thread, and each may be shown as it comes.
    virtual void accountLoaded(const std::string& /*userName*/) {}
};

} // namespace vemto
