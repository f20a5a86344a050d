#include "web/RepostRequest.h"

#include "web/HttpSession.h"
#include "web/MarketplaceEndpoints.h"
#include "web/MarketplaceLogin.h"
#include "web/NetworkErrorText.h"
#include "web/Redirects.h"

#include <algorithm>

namespace vemto {

namespace {

// Why a request that met the sign-in page failed.
constexpr const char* kSignInNeededReason = "sign-in needed";

// Enough of a page to tell the sign-in page from any other.
constexpr std::size_t kPageLookLimit = 64 * 1024;

bool IsRedirect(long status) {
    return status >= 300 && status <= 308;
}

bool IsErrorStatus(long status) {
    return status >= 400;
}

RepostReply Sent() {
    return {RepostResult::RepostSent, {}};
}

// A step that fails after a redirect: the marketplace has answered the repost already.
RepostReply Failure(int redirects, std::string why) {
    if (redirects > 0) {
        return Sent();
    }
    return {RepostResult::RepostFailed, std::move(why)};
}

} // namespace

RepostReply RepostRequest(const std::string& repostUrl, CookieJar& cookies, Messenger& messenger,
                          const SessionOptions& options, std::stop_token stop) {
    std::string url = repostUrl;
    for (int redirects = 0;; ++redirects) {
        if (!IsWebUrl(url)) {
            return Failure(redirects, "非法的URL");
        }
        HttpSession session(options, &cookies);
        if (!session.ready()) {
            messenger.showMessage("init session failed", {}, stop);
            return Failure(redirects, "init session failed");
        }
        std::string page;
        const HttpAnswer answer = session.get(
            url,
            [&page](std::string_view piece) {
                page.append(piece.substr(0, kPageLookLimit - std::min(page.size(), kPageLookLimit)));
                return page.size() < kPageLookLimit && !IsSignInPage(page);
            },
            stop);
        if (answer.status == 0) {
            return Failure(redirects, NetworkErrorText(answer.result));
        }
        // From here the marketplace has answered; a page that broke off after its headers counts
        // by what arrived of it.
        if (IsErrorStatus(answer.status)) {
            return {RepostResult::RepostFailed, "HTTP " + std::to_string(answer.status)};
        }
        if (!IsRedirect(answer.status)) {
            return IsSignInPage(page) ? RepostReply{RepostResult::SignInNeeded, kSignInNeededReason} : Sent();
        }
        const auto location = FindLocationHeader(answer.headers);
        if (!location) {
            messenger.showMessage("Error: Site redirects with no new location", {}, stop);
            return Failure(redirects, "HTTP " + std::to_string(answer.status) + " without a location");
        }
        url = RedirectTarget(url, *location);
        if (IsSignInAddress(url)) {
            return {RepostResult::SignInNeeded, kSignInNeededReason};
        }
        if (redirects == kRedirectLimit) {
            return Sent(); // answered, only ever with another redirect
        }
    }
}

} // namespace vemto
