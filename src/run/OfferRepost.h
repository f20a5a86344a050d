#pragma once

#include "model/Messenger.h"
#include "run/HistoryWriter.h"
#include "run/RunEvents.h"
#include "store/OfferBook.h"
#include "system/Clock.h"
#include "web/MarketplaceClient.h"

#include <chrono>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// The pauses and retries of reposting.
struct RunPauses {
    std::chrono::milliseconds afterWorkerStart{2000};
    std::chrono::milliseconds afterSignIn{1000};
    std::chrono::milliseconds afterReadingRows{1000};
    std::chrono::milliseconds betweenAttempts{1000};
    int attempts = 6;
    // A sign-in that finds no network is tried again after these pauses, the last one for ever.
    std::vector<std::chrono::milliseconds> signInRetries{std::chrono::seconds(10), std::chrono::seconds(30),
                                                         std::chrono::minutes(1), std::chrono::minutes(2),
                                                         std::chrono::minutes(5)};
    // An offer whose every attempt failed is tried again these long after, the same day.
    std::vector<std::chrono::milliseconds> laterTries{std::chrono::minutes(5), std::chrono::minutes(15),
                                                      std::chrono::minutes(60)};
};

// What is told when the marketplace refuses to sign userName in: the account rests for the day.
std::string RefusedSignInNotice(const std::string& userName);

// The one way an offer is reposted, for the daily run and the immediate repost alike: the
// request with its attempts, then the reposted mark (the book's: store, memory, view), and the row
// of the history. An offer is the one with its identifier (GID) in the account with its user name.
class OfferRepost {
public:
    struct Services {
        OfferBook& book;
        MarketplaceClient& marketplace;
        Clock& clock;
        Messenger& messenger;
        RunEvents& events;      // told of every recorded attempt
        HistoryWriter& history; // where the attempts go
    };

    OfferRepost(Services services, const RunPauses& pauses) : services_(services), pauses_(pauses) {}

    // Sends the repost request with the account's own session, up to pauses.attempts times with
    // pauses.betweenAttempts between them. When the marketplace answers with its sign-in page
    // (the session has expired), the account is signed in again once and the request repeated;
    // when the marketplace refuses that sign-in, no further attempt is made (SignInRefused).
    // Fails when every attempt failed (the reply names why the last one did) or stop came first.
    RepostReply send(const std::string& userName, const std::string& repostUrl, std::stop_token stop);
    // Marks the offer of entry (its GID and user name) reposted on day (see OfferBook::markReposted)
    // and records entry as reposted now. A store error is shown and leaves the mark as it was; the
    // repost is recorded all the same.
    void markReposted(HistoryEntry entry, std::string_view day, std::stop_token stop = {});
    // Records an attempt, its time now: tells the events and hands it to the history writer.
    void record(HistoryEntry entry);

private:
    SignInResult renewSession(const std::string& userName, std::stop_token stop);

    Services services_;
    const RunPauses& pauses_;
};

} // namespace vemto
