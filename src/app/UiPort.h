#pragma once

#include "app/PowerOffCountdown.h"
#include "model/Messenger.h"
#include "run/ImmediateRepost.h"
#include "run/RunEvents.h"
#include "store/OfferBookEvents.h"
#include "web/DownloadEvents.h"

#include <string>

namespace vemto {

// Everything the core shows or asks of the person in front of it: message boxes and
// questions, what a change of the offers, a run, the daily reset, an immediate repost, a
// download and the power-off's countdown change in the view. The window forwards each call to its own thread
// (a box asked for by a background thread holds up only that thread); the command line prints; tests record.
class UiPort : public Messenger,
               public OfferBookEvents,
               public RunEvents,
               public ImmediateRepostEvents,
               public DownloadEvents,
               public PowerOffCountdownEvents {
public:
    // A run's sign-in waits for the network and tries again later; shown in the window as a
    // status, not as a box. waiting is false once it signed in or the wait ended otherwise.
    void networkWaitChanged(const std::string& userName, bool waiting) override = 0;
    // An immediate repost has worked through its selection (or was stopped); a new one may
    // start. Called on the repost's thread once its job counts as finished.
    virtual void immediateRepostFinished() {}
};

} // namespace vemto
