#include "web/OfferDownload.h"

#include "model/Settings.h"
#include "store/PasswordVault.h"
#include "web/FetchPage.h"
#include "web/MarketplaceEndpoints.h"
#include "web/MarketplaceLogin.h"
#include "web/OfferPageParser.h"

#include <cstdint>

namespace vemto {

OfferDownload::OfferDownload(MarketplaceClient& client, OfferBook& book, DownloadEvents& events)
    : client_(client), book_(book), events_(events) {}

DownloadOutcome OfferDownload::run(const std::string& userName, std::stop_token stop) {
    stop_ = stop;
    running_ = 0;
    published_ = 0;
    offers_.clear();
    userName_ = userName;
    password_ = book_.password(userName).value_or("");
    const DownloadOutcome outcome = download();
    offers_ = {};
    password_.clear();
    return outcome;
}

DownloadOutcome OfferDownload::download() {
    if (!book_.findAccount(userName_)) {
        return DownloadOutcome::Stopped; // deleted meanwhile: there is nobody to download for
    }
    if (password_.empty()) {
        // The key to open the stored password is gone: never sign in with a wrong one.
        client_.messenger().showMessage(PasswordUnavailableMessage(userName_), {}, stop_);
        return DownloadOutcome::SignInFailed;
    }
    sessionRenewed_ = false;
    Messenger& messenger = client_.messenger();
    if (client_.signIn(userName_, password_, stop_) != SignInResult::SignedIn) {
        if (stop_.stop_requested()) {
            return DownloadOutcome::Stopped;
        }
        messenger.showMessage("用户名密码验证失败", {}, stop_);
        return DownloadOutcome::SignInFailed;
    }

    std::string countPage;
    fetchSignedIn(OfferCountPageUrl(), countPage);
    if (stop_.stop_requested()) {
        return DownloadOutcome::Stopped;
    }
    published_ = ReadPublishedCount(countPage);
    if (published_ < 0) {
        messenger.showMessage(
            "读取用户已发布信息数量失败，请与Vemto技术支持联系，网址 " + SupportSiteAddress(), {}, stop_);
        return DownloadOutcome::CountUnreadable;
    }
    events_.progressRange(published_);

    // Widened: the count may be as large as an int holds.
    const auto pages = static_cast<int>((std::int64_t{published_} + kOfferPageSize - 1) / kOfferPageSize);
    for (int page = 1; page <= pages; ++page) {
        const std::size_t before = running_;
        bool fetched = false;
        running_ = FetchOfferListPage(page, fetched);
        if (stop_.stop_requested()) {
            return DownloadOutcome::Stopped;
        }
        if (running_ == static_cast<std::size_t>(published_)) {
            return complete();
        }
        if (fetched && running_ == before) {
            break; // a page that came whole and listed nothing: the list ended short of the count
        }
    }
    return published_ == 0 ? complete() : DownloadOutcome::Incomplete;
}

std::size_t OfferDownload::FetchOfferListPage(int pageNumber, bool& fetched) {
    std::string page;
    fetched = fetchSignedIn(OfferListPageUrl(pageNumber), page);
    return ParseOfferPage(offers_, page, userName_, static_cast<std::size_t>(published_), running_,
                          [this] { events_.progressStep(); });
}

bool OfferDownload::fetchSignedIn(const std::string& url, std::string& page) {
    const auto fetch = [&] {
        return FetchPage(client_.fetcher(), client_.messenger(), url, page, &client_.cookiesOf(userName_),
                         stop_);
    };
    const bool fetched = fetch();
    if (!fetched || sessionRenewed_ || !IsSignInPage(page)) {
        return fetched;
    }
    sessionRenewed_ = true;
    if (client_.signIn(userName_, password_, stop_) != SignInResult::SignedIn) {
        return fetched; // the sign-in page lists nothing: the download falls short
    }
    return fetch();
}

DownloadOutcome OfferDownload::complete() {
    offers_.resize(running_);
    try {
        if (!book_.replaceOffers(userName_, std::move(offers_))) {
            return DownloadOutcome::Stopped; // the account was deleted meanwhile: nothing to store for it
        }
    } catch (const StoreError& error) {
        client_.messenger().showMessage(DatabaseErrorMessage(error), {}, stop_);
        return DownloadOutcome::StoreFailed;
    }
    return DownloadOutcome::Completed;
}

} // namespace vemto
