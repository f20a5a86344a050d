#include "run/ImmediateRepost.h"

#include "store/LoadAccountOffers.h"

namespace vemto {

ImmediateRepost::ImmediateRepost(Services services, RunPauses pauses)
    : services_(services), pauses_(pauses) {}

int ImmediateRepost::run(const std::vector<SelectedOffer>& selection, std::stop_token stop) {
    int reposted = 0;
    for (const SelectedOffer& offer : selection) {
        if (stop.stop_requested()) {
            break;
        }
        if (offer.reposted) {
            continue;
        }
        if (send(offer, stop)) {
            mark(offer);
            ++reposted;
        } else if (!stop.stop_requested()) {
            services_.messenger.showMessage("网络错误", {}, stop);
        }
    }
    return reposted;
}

bool ImmediateRepost::send(const SelectedOffer& offer, std::stop_token stop) {
    for (int attempt = 1; attempt <= pauses_.attempts; ++attempt) {
        if (stop.stop_requested()) {
            return false;
        }
        if (services_.marketplace.repost(offer.userName, offer.repostUrl, stop) == RepostResult::RepostSent) {
            return true;
        }
        if (attempt < pauses_.attempts && !services_.clock.waitFor(pauses_.betweenAttempts, stop)) {
            return false;
        }
    }
    return false;
}

void ImmediateRepost::mark(const SelectedOffer& offer) {
    const bool inMemory = services_.accounts.withAll([&](std::deque<Account>& accounts) {
        bool found = false;
        for (Account& account : accounts) {
            if (account.userName != offer.userName) {
                continue;
            }
            for (OfferRecord& record : account.offers) {
                if (record.gid == offer.gid) {
                    record.reposted = true;
                    found = true;
                    break;
                }
            }
        }
        return found;
    });
    services_.events.offerRepostedNow(offer.row, offer.gid, inMemory);
    try {
        services_.store.execute("UPDATE tbl_goods SET GSENDED = 1 WHERE GID = ?", {offer.gid});
    } catch (const StoreError& error) {
        services_.messenger.showMessage(DatabaseErrorMessage(error));
    }
}

} // namespace vemto
