#pragma once

#include "store/Messenger.h"
#include "web/CookieJar.h"
#include "web/MarketplaceClient.h"
#include "web/SessionOptions.h"

#include <stop_token>
#include <string>

namespace vemto {

// Requests a repost address with the offer's account's cookies, in a session of its own (so
// any number of threads may repost at once). Redirects are followed; the body of an answer is
// never read. RepostSent whenever the marketplace answered, whatever it answered, a redirect
// whose target then fails included; RepostFailed when no answer came, or for a redirect
// without a target ("Error: Site redirects with no new location" is shown).
RepostResult RepostRequest(const std::string& repostUrl, CookieJar& cookies, Messenger& messenger,
                           const SessionOptions& options = {}, std::stop_token stop = {});

} // namespace vemto
