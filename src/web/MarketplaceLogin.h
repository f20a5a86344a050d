#pragma once

#include "model/Messenger.h"
#include "web/CookieJar.h"
#include "web/MarketplaceClient.h"
#include "web/PageFetcher.h"

#include <stop_token>
#include <string>
#include <string_view>

namespace vemto {

// Signs one account in; its cookies land in the account's own jar. A first request opens
// the sign-in address as a browser would (libcurl follows its redirects and keeps the
// cookies); a second fetches it again as a page (FetchPage, which shows a failure) and looks
// for the marketplace's rejection text. SignedIn only when both requests were answered and
// the page holds no rejection.
// Whether a GBK page is the marketplace's answer to a request that needs a signed-in session: the
// page a refused sign-in gets, and any request once the session has expired.
bool IsSignInPage(std::string_view gbkPage);

SignInResult MarketplaceLogin(PageFetcher& fetcher, Messenger& messenger, CookieJar& cookies,
                              const std::string& userName, const std::string& password,
                              std::stop_token stop = {});

} // namespace vemto
