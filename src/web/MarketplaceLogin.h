#pragma once

#include "model/Messenger.h"
#include "web/CookieJar.h"
#include "web/MarketplaceClient.h"
#include "web/PageFetcher.h"

#include <stop_token>
#include <string>
#include <string_view>

namespace vemto {

// Whether a GBK page is the marketplace's answer to a request that needs a signed-in session: the
// page a refused sign-in gets, and any request once the session has expired.
bool IsSignInPage(std::string_view gbkPage);

// Signs one account in with one sign-in request: the page fetcher follows its redirects with the
// account's own jar, so the session's cookies land there, and the page it ends on is read for the
// marketplace's rejection text. SignedIn only when that page came whole and holds no rejection.
// A marketplace out of reach is a NetworkFailure without a word; an answer that is a failure (an
// HTTP error) is shown too.
SignInResult MarketplaceLogin(PageFetcher& fetcher, Messenger& messenger, CookieJar& cookies,
                              const std::string& userName, const std::string& password,
                              std::stop_token stop = {});

} // namespace vemto
