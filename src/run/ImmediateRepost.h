#pragma once

#include "model/Messenger.h"
#include "run/OfferRepost.h"
#include "system/Clock.h"
#include "web/MarketplaceClient.h"

#include <stop_token>
#include <string>
#include <vector>

namespace vemto {

// A selected row of the offer list, taken when the command is chosen.
struct SelectedOffer {
    int row = 0;
    std::string gid;
    std::string userName;
    std::string repostUrl;
    bool reposted = false;   // the row reads "已重发"
    std::string title;       // for the history
    std::string plannedTime; // HH:MM:SS, or empty
};

// What an immediate repost changes in the window.
class ImmediateRepostEvents {
public:
    virtual ~ImmediateRepostEvents() = default;
    // The row (showing gid) now reads "已重发". The list's reposted count follows the book's
    // offerReposted, which comes first.
    virtual void offerRepostedNow(int row, const std::string& gid) = 0;
};

// Reposts selected offers at once, top to bottom, each with its own account's session,
// skipping rows already reposted. An offer whose every attempt fails is shown with why and
// stays unmarked, so it can be tried again. Each outcome goes into the history.
class ImmediateRepost {
public:
    ImmediateRepost(OfferRepost::Services services, ImmediateRepostEvents& events, RunPauses pauses = {});

    // Works through the selection; a stop request ends it before the next request.
    // Returns the number of offers reposted.
    int run(const std::vector<SelectedOffer>& selection, std::stop_token stop = {});

private:
    static HistoryEntry entry(const SelectedOffer& offer, RepostOutcome outcome, const std::string& detail);
    void record(const SelectedOffer& offer, RepostOutcome outcome, const std::string& detail);

    Messenger& messenger_;
    Clock& clock_;
    ImmediateRepostEvents& events_;
    RunPauses pauses_;
    OfferRepost repost_;
};

} // namespace vemto
