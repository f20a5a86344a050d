#pragma once

#include "run/AccountLink.h"
#include "run/OfferRepost.h"

#include <string>

namespace vemto {

// An account's link to the real marketplace: the sign-in and the repost requests of the
// MarketplaceClient, the attempts and session renewal of OfferRepost.
class MarketplaceLink : public AccountLink {
public:
    MarketplaceLink(OfferRepost::Services services, const RunPauses& pauses, std::string userName,
                    std::string password);

    SignInResult signIn(std::stop_token stop) override;
    RepostReply repost(const OfferRecord& offer, SendReason reason, std::stop_token stop) override;
    bool answers(std::stop_token stop) override;

private:
    OfferRepost::Services services_;
    const RunPauses& pauses_;
    std::string userName_;
    std::string password_;
};

} // namespace vemto
