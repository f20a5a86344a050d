#include "web/OfferDownload.h"

#include "model/Settings.h"
#include "store/OfferTable.h"
#include "web/FetchPage.h"
#include "web/MarketplaceEndpoints.h"
#include "web/MarketplaceLogin.h"
#include "web/OfferPageParser.h"
#include "web/StoreAccountOffers.h"

#include <cstdint>

namespace vemto {

OfferDownload::OfferDownload(MarketplaceClient& client, LocalStore& store, AccountList& accounts,
                             DownloadEvents& events)
    : client_(client), store_(store), accounts_(accounts), events_(events) {}

DownloadOutcome OfferDownload::run(std::size_t position, std::stop_token stop) {
    stop_ = stop;
    running_ = 0;
    published_ = 0;
    offers_.clear();
    const DownloadOutcome outcome = download(position);
    offers_ = {};
    password_.clear();
    events_.finished(outcome);
    return outcome;
}

DownloadOutcome OfferDownload::download(std::size_t position) {
    accounts_.with(position, [&](const Account& account) {
        userName_ = account.userName;
        password_ = account.password;
    });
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
            return complete(position);
        }
        if (fetched && running_ == before) {
            break; // a page that came whole and listed nothing: the list ended short of the count
        }
    }
    return published_ == 0 ? complete(position) : DownloadOutcome::Incomplete;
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

DownloadOutcome OfferDownload::complete(std::size_t position) {
    offers_.resize(running_);
    const bool sameAccount =
        accounts_.with(position, [&](const Account& a) { return a.userName == userName_; });
    if (!sameAccount) {
        return DownloadOutcome::Stopped; // the account was deleted meanwhile: nothing to store for it
    }
    if (!StoreAccountOffers(store_, userName_, offers_, client_.messenger(), stop_)) {
        return DownloadOutcome::StoreFailed;
    }
    std::vector<std::string> categories;
    try {
        categories = OfferTable(store_).categories(userName_);
    } catch (const StoreError& error) {
        client_.messenger().showMessage(DatabaseErrorMessage(error), {}, stop_);
    }
    accounts_.with(position, [&](Account& account) {
        if (account.userName == userName_) {
            account.offers = std::move(offers_);
            account.categories = std::move(categories);
        }
    });
    return DownloadOutcome::Completed;
}

} // namespace vemto
