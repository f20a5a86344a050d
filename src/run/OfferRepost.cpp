#include "run/OfferRepost.h"

#include "store/OfferTable.h"

namespace vemto {

bool OfferRepost::send(const std::string& userName, const std::string& repostUrl, std::stop_token stop) {
    for (int attempt = 1; attempt <= pauses_.attempts; ++attempt) {
        if (stop.stop_requested()) {
            return false;
        }
        if (services_.marketplace.repost(userName, repostUrl, stop) == RepostResult::RepostSent) {
            return true;
        }
        if (attempt < pauses_.attempts && !services_.clock.waitFor(pauses_.betweenAttempts, stop)) {
            return false;
        }
    }
    return false;
}

bool OfferRepost::markReposted(const std::string& gid, const std::string& userName, std::stop_token stop) {
    const bool inMemory = markInMemory(gid, userName);
    try {
        OfferTable(services_.store).markReposted(gid, userName);
    } catch (const StoreError& error) {
        services_.messenger.showMessage(DatabaseErrorMessage(error), {}, stop);
    }
    return inMemory;
}

bool OfferRepost::markInMemory(const std::string& gid, const std::string& userName) {
    return services_.accounts.withAll([&](std::deque<Account>& accounts) {
        bool found = false;
        for (Account& account : accounts) {
            if (account.isDeleted() || account.userName != userName) {
                continue;
            }
            for (OfferRecord& offer : account.offers) {
                if (offer.gid == gid) {
                    offer.reposted = true;
                    found = true;
                    break;
                }
            }
        }
        return found;
    });
}

} // namespace vemto
