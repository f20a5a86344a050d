#include "web/MarketplaceLogin.h"

#include "web/FetchPage.h"
#include "web/Gbk.h"
#include "web/GbkMarkerFinder.h"
#include "web/HttpSession.h"
#include "web/MarketplaceEndpoints.h"

namespace vemto {

namespace {

// The marketplace's page for a request that needs a signed-in session.
const std::string& RejectionTextGbk() {
    static const std::string text = Utf8ToGbk("你目前进行的操作，需要“登录”后才能继续");
    return text;
}

// The first request: the answers' cookies are all that matter, the body is not read.
bool OpenSignInUrl(const SessionOptions& options, CookieJar& cookies, const std::string& url,
                   std::stop_token stop) {
    HttpSession session(options, &cookies);
    if (!session.ready()) {
        return false;
    }
    session.followRedirects();
    const HttpAnswer answer = session.get(url, {}, stop);
    return !answer.failed() && answer.status != 0;
}

} // namespace

bool IsSignInPage(std::string_view gbkPage) {
    GbkMarkerFinder finder(gbkPage);
    return finder.contains(RejectionTextGbk(), 0);
}

SignInResult MarketplaceLogin(PageFetcher& fetcher, Messenger& messenger, CookieJar& cookies,
                              const std::string& userName, const std::string& password,
                              std::stop_token stop) {
    const std::string url = SignInUrl(userName, password);
    if (!OpenSignInUrl(fetcher.options(), cookies, url, stop)) {
        return SignInResult::NetworkFailure;
    }
    std::string checkPage;
    if (!FetchPage(fetcher, messenger, url, checkPage, &cookies, stop)) {
        return SignInResult::NetworkFailure;
    }
    return IsSignInPage(checkPage) ? SignInResult::Rejected : SignInResult::SignedIn;
}

} // namespace vemto
