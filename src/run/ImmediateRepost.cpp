#include "run/ImmediateRepost.h"

namespace vemto {

ImmediateRepost::ImmediateRepost(Services services, RunPauses pauses)
    : services_(services), pauses_(pauses),
      repost_({services.accounts, services.store, services.marketplace, services.clock, services.messenger},
              pauses_) {}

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
            services_.events.offerRepostedNow(offer.row, offer.gid, inMemory);
            ++reposted;
        } else if (!stop.stop_requested()) {
            services_.messenger.showMessage("网络错误", {}, stop);
        }
    }
    return reposted;
}

} // namespace vemto
