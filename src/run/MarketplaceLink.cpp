/*
 * Forwards one account's sign-in, repost and reachability calls to the shared services, adding the
 * stored user name and password where needed.
 */
#include "run/MarketplaceLink.h"

#include "web/ServerDate.h"

namespace vemto {

MarketplaceLink::MarketplaceLink(OfferRepost::Services services, const RunPauses& pauses,
                                 std::string userName, std::string password)
    : services_(services), pauses_(pauses), userName_(std::move(userName)), password_(std::move(password)) {}

SignInResult MarketplaceLink::signIn(std::stop_token stop) {
    return services_.marketplace.signIn(userName_, password_, stop, services_.messenger);
}

// A new OfferRepost for each call, so every offer starts with its full number of attempts and its
// own single session renewal.
RepostReply MarketplaceLink::repost(const OfferRecord& offer, SendReason /*reason*/, std::stop_token stop) {
    return OfferRepost(services_, pauses_).send(userName_, offer.repostUrl(), stop);
}

bool MarketplaceLink::answers(std::stop_token stop) {
    return MarketplaceAnswers(services_.marketplace.sessionOptions(), stop);
}

} // namespace vemto
