/*
 * Sends an offer until it succeeds, the attempts run out, the sign-in is refused or a stop comes.
 * Marking and recording are separate steps that callers take after send(), which itself writes no
 * history.
 */
#include "run/OfferRepost.h"

#include "system/LocalCalendar.h"

namespace vemto {

std::string RefusedSignInNotice(const std::string& userName) {
    return "登录被拒绝：" + userName + "，今天不再为该用户登录和重发";
}

RepostReply OfferRepost::send(const std::string& userName, const std::string& repostUrl,
                              std::stop_token stop) {
    bool renewed = false;
    int attempt = 1;
    // The answer when the stop came before the first request.
    RepostReply reply{RepostResult::RepostFailed, kStoppedDetail};
    while (!stop.stop_requested()) {
        reply = services_.marketplace.repost(userName, repostUrl, stop, services_.messenger);
        if (reply.result == RepostResult::RepostSent) {
            return reply;
        }
        // An expired session is no failed attempt: sign in again once, then ask again.
        if (reply.result == RepostResult::SignInNeeded && !renewed) {
            renewed = true;
            const SignInResult signIn = renewSession(userName, stop);
            // Skips the count and the pause below, so 6 attempts can mean 7 requests. A renewal
            // that fails without a refusal falls through and counts as a failed attempt.
            if (signIn == SignInResult::SignedIn) {
                continue;
            }
            if (signIn == SignInResult::Rejected) {
                // Another sign-in would be refused as well, and each brings a lock nearer.
                return {RepostResult::SignInRefused, kSignInRefusedDetail};
            }
        }
        // With 6 attempts, the sixth failure compares 6 >= 6 and leaves without another pause.
        if (attempt++ >= pauses_.attempts || !services_.clock.waitFor(pauses_.betweenAttempts, stop)) {
            break;
        }
    }
    // A leftover SignInNeeded becomes a plain failure; the failure text of the last reply stays.
    reply.result = RepostResult::RepostFailed;
    return reply;
}

void OfferRepost::record(HistoryEntry entry) {
    entry.time = FormatLocalTimestamp(services_.clock.now());
    // The events come first because the next line moves entry away.
    services_.events.repostRecorded(entry);
    services_.history.add(std::move(entry));
}

SignInResult OfferRepost::renewSession(const std::string& userName, std::stop_token stop) {
    const std::optional<std::string> password = services_.book.password(userName);
    if (!password || password->empty()) {
        return SignInResult::NetworkFailure; // nothing to sign in with: no refusal of the marketplace
    }
    return services_.marketplace.signIn(userName, *password, stop, services_.messenger);
}

void OfferRepost::markReposted(HistoryEntry entry, std::string_view day, std::stop_token stop) {
    try {
        services_.book.markReposted(entry.userName, entry.gid, day);
    } catch (const StoreError& error) {
        services_.messenger.showMessage(DatabaseErrorMessage(error), {}, stop);
    }
    // Set whatever outcome the caller passed in.
    entry.outcome = RepostOutcome::Reposted;
    record(std::move(entry));
}

} // namespace vemto
