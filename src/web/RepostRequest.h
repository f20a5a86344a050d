#pragma once

#include "model/Messenger.h"
#include "web/CookieJar.h"
#include "web/MarketplaceClient.h"
#include "web/SessionOptions.h"

#include <stop_token>
#include <string>

namespace vemto {

// Requests a repost address with the offer's account's cookies, in a session of its own (so
// any number of threads may repost at once). Redirects are followed. SignInNeeded when the
// marketplace answers with its sign-in page (a redirect to it, or a page with its rejection
// text): the session has expired and nothing was reposted. RepostFailed when no answer came,
// for an answer with an error status (4xx, 5xx), or for a redirect without a target ("Error:
// Site redirects with no new location" is shown). Otherwise RepostSent: the marketplace took
// it, also when a redirect's target then fails or a page breaks off after its headers. The
// reply names why a request failed ("HTTP 500", the network error).
RepostReply RepostRequest(const std::string& repostUrl, CookieJar& cookies, Messenger& messenger,
                          const SessionOptions& options = {}, std::stop_token stop = {});

} // namespace vemto
