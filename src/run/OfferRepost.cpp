#include "run/OfferRepost.h"

#include "store/OfferTable.h"

namespace vemto {

bool OfferRepost::send(const std::string& userName, const std::string& repostUrl, std::stop_token stop) {
    bool renewed = false;
    int attempt = 1;
    while (!stop.stop_requested()) {
        const RepostResult result =
            services_.marketplace.repost(userName, repostUrl, stop, services_.messenger);
        if (result == RepostResult::RepostSent) {
            return true;
        }
        // An expired session is no failed attempt: sign in again once, then ask again.
        if (result == RepostResult::SignInNeeded && !renewed) {
            renewed = true;
            if (renewSession(userName, stop)) {
                continue;
            }
        }
        if (attempt++ >= pauses_.attempts || !services_.clock.waitFor(pauses_.betweenAttempts, stop)) {
            return false;
        }
    }
    return false;
}

bool OfferRepost::renewSession(const std::string& userName, std::stop_token stop) {
    const std::optional<std::size_t> position = services_.accounts.find(userName);
    if (!position) {
        return false;
    }
    const std::string password =
        services_.accounts.with(*position, [](const Account& a) { return a.password; });
    return !password.empty() && services_.marketplace.signIn(userName, password, stop, services_.messenger) ==
                                    SignInResult::SignedIn;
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
