#include "web/RepostRequest.h"

#include "web/HttpSession.h"
#include "web/Redirects.h"

namespace vemto {

namespace {
bool IsRedirect(long status) {
    return status >= 300 && status <= 308;
}

// A step that fails after a redirect: the marketplace has answered the repost already.
RepostResult Failure(int redirects) {
    return redirects == 0 ? RepostResult::RepostFailed : RepostResult::RepostSent;
}
} // namespace

RepostResult RepostRequest(const std::string& repostUrl, CookieJar& cookies, Messenger& messenger,
                           const SessionOptions& options, std::stop_token stop) {
    std::string url = repostUrl;
    for (int redirects = 0;; ++redirects) {
        if (!IsWebUrl(url)) {
            return Failure(redirects);
        }
        HttpSession session(options, &cookies);
        if (!session.ready()) {
            messenger.showMessage("init session failed", {}, stop);
            return Failure(redirects);
        }
        const HttpAnswer answer = session.get(url, {}, stop);
        if (answer.failed() || answer.status == 0) {
            return Failure(redirects);
        }
        if (!IsRedirect(answer.status)) {
            return RepostResult::RepostSent;
        }
        const auto location = FindLocationHeader(answer.headers);
        if (!location) {
            messenger.showMessage("Error: Site redirects with no new location", {}, stop);
            return Failure(redirects);
        }
        if (redirects == kRedirectLimit) {
            return RepostResult::RepostSent; // answered, only ever with another redirect
        }
        url = RedirectTarget(url, *location);
    }
}

} // namespace vemto
