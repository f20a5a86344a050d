#include "run/OfferRepost.h"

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
    const std::optional<std::string> password = services_.book.password(userName);
    return password && !password->empty() &&
           services_.marketplace.signIn(userName, *password, stop, services_.messenger) ==
               SignInResult::SignedIn;
}

void OfferRepost::markReposted(HistoryEntry entry, std::stop_token stop) {
    try {
        services_.book.markReposted(entry.userName, entry.gid);
    } catch (const StoreError& error) {
        services_.messenger.showMessage(DatabaseErrorMessage(error), {}, stop);
    }
    entry.outcome = RepostOutcome::Reposted;
    record(std::move(entry));
}

} // namespace vemto
