#include "web/FetchPage.h"

namespace vemto {

bool FetchPage(PageFetcher& fetcher, Messenger& messenger, const std::string& url, std::string& body,
               CookieJar* cookies, std::stop_token stop) {
    body.clear();
    std::string address = url;
    std::string error;
    bool fetched = false;
    {
        // The fetcher stays ours until its error text is read; the box is shown without it,
        // so other threads can fetch while this one waits for the user.
        const auto hold = fetcher.hold();
        fetched = fetcher.Fetch(address, body, cookies, stop);
        if (!fetched) {
            error = fetcher.LastError();
        }
    }
    if (!fetched && !stop.stop_requested()) {
        messenger.showMessage(error, {}, stop);
    }
    return fetched;
}

} // namespace vemto
