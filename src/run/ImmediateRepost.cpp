/*
 * Works through the selected rows in order on the caller's thread. OfferRepost does the sending,
 * marking and recording, while this code decides what each reply means for the row, the history
 * and the user. Only offers sent in this call are counted.
 */
#include "run/ImmediateRepost.h"

#include "model/AttemptText.h"
#include "system/LocalCalendar.h"

namespace vemto {

// repost_ keeps a reference to the pauses, so it gets the member pauses_, not the parameter, which
// is gone after construction.
ImmediateRepost::ImmediateRepost(OfferRepost::Services services, ImmediateRepostEvents& events,
                                 RunPauses pauses)
    : messenger_(services.messenger), clock_(services.clock), events_(events), pauses_(pauses),
      repost_(services, pauses_) {}

int ImmediateRepost::run(const std::vector<SelectedOffer>& selection, std::stop_token stop) {
    int reposted = 0;
    for (const SelectedOffer& offer : selection) {
        if (stop.stop_requested()) {
            break;
        }
        if (offer.reposted) {
            record(offer, RepostOutcome::Skipped, kImmediateDetail);
            continue;
        }
        const RepostReply reply = repost_.send(offer.userName, offer.repostUrl, stop);
        // Tested before the stop, so a repost that went through is still marked and counted when a
        // stop arrives during the request.
        if (reply.result == RepostResult::RepostSent) {
            repost_.markReposted(entry(offer, RepostOutcome::Reposted, kImmediateDetail),
                                 RepostDayOf(clock_.now()), stop);
            events_.offerRepostedNow(offer.row, offer.gid);
            ++reposted;
        } else if (!stop.stop_requested()) {
            // A send cut short by a stop leaves neither a history row nor a message.
            record(offer, RepostOutcome::Failed, reply.failure);
            messenger_.showMessage(reply.result == RepostResult::SignInRefused
                                       ? RefusedSignInNotice(offer.userName)
                                       : FailedNotice({OfferName(offer.title, offer.gid), offer.userName,
                                                       reply.failure, pauses_.attempts}),
                                   {}, stop);
        }
    }
    return reposted;
}

// The time stays empty here; OfferRepost::record fills it in.
HistoryEntry ImmediateRepost::entry(const SelectedOffer& offer, RepostOutcome outcome,
                                    const std::string& detail) {
    // Reposted by hand, so never late.
    return {{}, offer.userName, offer.gid, offer.title, offer.plannedTime, outcome, 0, detail};
}

void ImmediateRepost::record(const SelectedOffer& offer, RepostOutcome outcome, const std::string& detail) {
    repost_.record(entry(offer, outcome, detail));
}

} // namespace vemto
