#pragma once

#include "model/Messenger.h"
#include "web/CookieJar.h"
#include "web/PageFetcher.h"

#include <stop_token>
#include <string>

namespace vemto {

// Fetches a page for a caller that goes on with whatever body holds: body is emptied, url
// (a copy) is fetched with the account's cookies, and a failure's error text is shown in a
// message box that the calling thread waits on. Returns Fetch's result. A fetch ended by a
// stop request shows nothing.
bool FetchPage(PageFetcher& fetcher, Messenger& messenger, const std::string& url, std::string& body,
               CookieJar* cookies = nullptr, std::stop_token stop = {});

} // namespace vemto
