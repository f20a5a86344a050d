#include "run/ImmediateRepost.h"

namespace vemto {

ImmediateRepost::ImmediateRepost(OfferRepost::Services services, ImmediateRepostEvents& events,
                                 RunPauses pauses)
    : messenger_(services.messenger), events_(events), pauses_(pauses), repost_(services, pauses_) {}

int ImmediateRepost::run(const std::vector<SelectedOffer>& selection, std::stop_token stop) {
    int reposted = 0;
    for (const SelectedOffer& offer : selection) {
        if (stop.stop_requested()) {
            break;
        }
        if (offer.reposted) {
            continue;
        }
        if (repost_.send(offer.userName, offer.repostUrl, stop)) {
            const bool inMemory = repost_.markReposted(offer.gid, offer.userName);
            events_.offerRepostedNow(offer.row, offer.gid, inMemory);
            ++reposted;
        } else if (!stop.stop_requested()) {
            messenger_.showMessage("网络错误", {}, stop);
        }
    }
    return reposted;
}

} // namespace vemto
