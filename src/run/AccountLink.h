#pragma once

#include "model/OfferRecord.h"
#include "run/AccountDay.h"
#include "web/MarketplaceClient.h"

#include <stop_token>

namespace vemto {

// What one account's worker asks of the marketplace: the worker's only way out to it.
class AccountLink {
public:
    virtual ~AccountLink() = default;

    virtual SignInResult signIn(std::stop_token stop) = 0;
    // The repost request of offer, with its attempts (and a renewed session when it expired);
    // reason tells why it goes now, for a link that keeps a record of its sends.
    virtual RepostReply repost(const OfferRecord& offer, SendReason reason, std::stop_token stop) = 0;
    // Whether the marketplace answers at all: the probe that tells an outage has ended.
    virtual bool answers(std::stop_token stop) = 0;
};

} // namespace vemto
