#include "web/MarketplaceLogin.h"

#include "web/Gbk.h"
#include "web/GbkMarkerFinder.h"
#include "web/MarketplaceEndpoints.h"

namespace vemto {

namespace {

// The marketplace's page for a request that needs a signed-in session.
const std::string& RejectionTextGbk() {
    static const std::string text = Utf8ToGbk("你目前进行的操作，需要“登录”后才能继续");
    return text;
}

} // namespace

bool IsSignInPage(std::string_view gbkPage) {
    GbkMarkerFinder finder(gbkPage);
    return finder.contains(RejectionTextGbk(), 0);
}

SignInResult MarketplaceLogin(PageFetcher& fetcher, Messenger& messenger, CookieJar& cookies,
                              const std::string& userName, const std::string& password,
                              std::stop_token stop) {
    std::string address = SignInUrl(userName, password);
    std::string page;
    std::string told;
    bool fetched = false;
    {
        // The fetcher stays ours until its error text is read; the box is shown without it.
        const auto hold = fetcher.hold();
        fetched = fetcher.Fetch(address, page, &cookies, stop);
        // A marketplace out of reach is waited for without a word; an answer that is a failure
        // is told.
        if (!fetched && !stop.stop_requested() && fetcher.LastErrorDetail().empty()) {
            told = fetcher.LastError();
        }
    }
    address.clear(); // it holds the password
    if (!fetched) {
        if (!told.empty()) {
            messenger.showMessage(told, {}, stop);
        }
        return SignInResult::NetworkFailure;
    }
    return IsSignInPage(page) ? SignInResult::Rejected : SignInResult::SignedIn;
}

} // namespace vemto
