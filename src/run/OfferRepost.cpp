#include "run/OfferRepost.h"

#include "store/OfferTable.h"
#include "system/LocalCalendar.h"

namespace vemto {

RepostReply OfferRepost::send(const std::string& userName, const std::string& repostUrl,
                              std::stop_token stop) {
    bool renewed = false;
    int attempt = 1;
    RepostReply reply{RepostResult::RepostFailed, "stopped"};
    while (!stop.stop_requested()) {
        reply = services_.marketplace.repost(userName, repostUrl, stop, services_.messenger);
        if (reply.result == RepostResult::RepostSent) {
            return reply;
        }
        // An expired session is no failed attempt: sign in again once, then ask again.
        if (reply.result == RepostResult::SignInNeeded && !renewed) {
            renewed = true;
            if (renewSession(userName, stop)) {
                continue;
            }
        }
        if (attempt++ >= pauses_.attempts || !services_.clock.waitFor(pauses_.betweenAttempts, stop)) {
            break;
        }
    }
    reply.result = RepostResult::RepostFailed;
    return reply;
}

void OfferRepost::record(HistoryEntry entry) {
    entry.time = FormatLocalTimestamp(services_.clock.now());
    services_.events.repostRecorded(entry);
    services_.history.add(std::move(entry));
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

bool OfferRepost::markReposted(HistoryEntry entry, std::stop_token stop) {
    const bool inMemory = markInMemory(entry.gid, entry.userName);
    try {
        OfferTable(services_.store).markReposted(entry.gid, entry.userName);
    } catch (const StoreError& error) {
        services_.messenger.showMessage(DatabaseErrorMessage(error), {}, stop);
    }
    entry.outcome = RepostOutcome::Reposted;
    record(std::move(entry));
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
