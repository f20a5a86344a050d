#include "web/OfferDownload.h"

#include "model/Settings.h"
#include "store/PasswordVault.h"
#include "web/FetchPage.h"
#include "web/MarketplaceEndpoints.h"
#include "web/MarketplaceLogin.h"
#include "web/OfferPageParser.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace vemto {

namespace {

// The identifier as the store compares it: the GID column's integer affinity reads "0042" as 42.
std::string_view ComparedIdentifier(std::string_view gid) {
    const bool digits = !gid.empty() && gid.find_first_not_of("0123456789") == std::string_view::npos;
    if (!digits) {
        return gid;
    }
    const std::size_t first = gid.find_first_not_of('0');
    return first == std::string_view::npos ? gid.substr(gid.size() - 1) : gid.substr(first);
}

// Drops every later listing of an offer listed before; returns how many were dropped.
std::size_t DropRepeatedOffers(std::vector<OfferRecord>& offers) {
    std::unordered_set<std::string_view> seen;
    seen.reserve(offers.size());
    const auto repeated = [&](const OfferRecord& offer) {
        return !seen.insert(ComparedIdentifier(offer.gid)).second;
    };
    const auto kept = std::remove_if(offers.begin(), offers.end(), repeated);
    const auto dropped = static_cast<std::size_t>(offers.end() - kept);
    offers.erase(kept, offers.end());
    return dropped;
}

} // namespace

OfferDownload::OfferDownload(MarketplaceClient& client, OfferBook& book, DownloadEvents& events)
    : OfferDownload(client, book, events, client.messenger()) {}

OfferDownload::OfferDownload(MarketplaceClient& client, OfferBook& book, DownloadEvents& events,
                             Messenger& messenger)
    : client_(client), book_(book), events_(events), messenger_(messenger) {}

DownloadOutcome OfferDownload::run(const std::string& userName, std::stop_token stop,
                                   EmptyListing emptyListing) {
    stop_ = stop;
    emptyListing_ = emptyListing;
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
        messenger_.showMessage(PasswordUnavailableMessage(userName_), {}, stop_);
        return DownloadOutcome::SignInFailed;
    }
    sessionRenewed_ = false;
    if (const SignInResult signedIn = client_.signIn(userName_, password_, stop_, messenger_);
        signedIn != SignInResult::SignedIn) {
        if (stop_.stop_requested()) {
            return DownloadOutcome::Stopped;
        }
        messenger_.showMessage("用户名密码验证失败", {}, stop_);
        return signedIn == SignInResult::Rejected ? DownloadOutcome::SignInRefused
                                                  : DownloadOutcome::SignInFailed;
    }

    std::string countPage;
    fetchSignedIn(OfferCountPageUrl(), countPage);
    if (stop_.stop_requested()) {
        return DownloadOutcome::Stopped;
    }
    published_ = ReadPublishedCount(countPage);
    if (published_ < 0) {
        messenger_.showMessage(
            "读取用户已发布信息数量失败，请与Vemto技术支持联系，网址 " + SupportSiteAddress(), {}, stop_);
        return DownloadOutcome::CountUnreadable;
    }
    events_.progressRange(published_);

    const ListingEnd end = readListing();
    if (stop_.stop_requested()) {
        return DownloadOutcome::Stopped;
    }
    offers_.resize(running_);
    const std::size_t repeated = DropRepeatedOffers(offers_);
    if (end == ListingEnd::Broken || (end == ListingEnd::ReadWhole && repeated > 0)) {
        return DownloadOutcome::Incomplete;
    }
    return complete(end);
}

OfferDownload::ListingEnd OfferDownload::readListing() {
    // Widened: the count may be as large as an int holds.
    const auto pages = static_cast<int>((std::int64_t{published_} + kOfferPageSize - 1) / kOfferPageSize);
    const auto published = static_cast<std::size_t>(published_);
    bool broken = false;
    for (int page = 1; page <= pages && running_ < published; ++page) {
        const std::size_t before = running_;
        bool fetched = false;
        running_ = FetchOfferListPage(page, fetched);
        if (stop_.stop_requested()) {
            return ListingEnd::Broken;
        }
        events_.pageRead(page, running_);
        if (!fetched) {
            broken = true; // the loop goes on: the later pages' failures are shown too
            continue;
        }
        const std::size_t listed = running_ - before;
        if (running_ < published && listed < static_cast<std::size_t>(kOfferPageSize) && page < pages) {
            // The count says more pages follow: the marketplace broke the list off here, and
            // what it did not show is not known to be gone.
            messenger_.showMessage(ShortPageMessage(page, pages, listed), {}, stop_);
            return ListingEnd::Broken;
        }
    }
    if (broken) {
        return ListingEnd::Broken;
    }
    // Short of the count only when the expected last page came short.
    return running_ == published ? ListingEnd::ReadWhole : ListingEnd::EndedShort;
}

std::size_t OfferDownload::FetchOfferListPage(int pageNumber, bool& fetched) {
    std::string page;
    fetched = fetchSignedIn(OfferListPageUrl(pageNumber), page);
    return ParseOfferPage(offers_, page, userName_, static_cast<std::size_t>(published_), running_,
                          [this] { events_.progressStep(); });
}

bool OfferDownload::fetchSignedIn(const std::string& url, std::string& page) {
    const auto fetch = [&] {
        return FetchPage(client_.fetcher(), messenger_, url, page, &client_.cookiesOf(userName_), stop_);
    };
    const bool fetched = fetch();
    if (!fetched || !IsSignInPage(page)) {
        return fetched;
    }
    // The sign-in page lists nothing, but the list has not ended: the page counts as failed
    // unless a new session brings it.
    if (sessionRenewed_) {
        return false;
    }
    sessionRenewed_ = true;
    if (client_.signIn(userName_, password_, stop_, messenger_) != SignInResult::SignedIn) {
        return false;
    }
    return fetch() && !IsSignInPage(page);
}

DownloadOutcome OfferDownload::complete(ListingEnd end) {
    if (offers_.empty() && !mayTakeEveryOfferAway()) {
        return stop_.stop_requested() ? DownloadOutcome::Stopped : DownloadOutcome::EmptyDeclined;
    }
    const std::size_t listed = offers_.size();
    const bool countReached = end == ListingEnd::ReadWhole;
    try {
        const bool stored = store_ ? store_(std::move(offers_), countReached)
                                   : book_.replaceOffers(userName_, std::move(offers_));
        if (!stored) {
            return DownloadOutcome::Stopped; // the account was deleted meanwhile: nothing to store for it
        }
    } catch (const StoreError& error) {
        messenger_.showMessage(DatabaseErrorMessage(error), {}, stop_);
        return DownloadOutcome::StoreFailed;
    }
    if (!countReached && !store_) {
        messenger_.showMessage(ShortListingMessage(published_, listed), {}, stop_);
    }
    return DownloadOutcome::Completed;
}

bool OfferDownload::mayTakeEveryOfferAway() {
    const std::size_t stored = book_.offerCount(userName_);
    switch (emptyListing_) {
    case EmptyListing::Allow:
        return true;
    case EmptyListing::Keep:
        if (stored > 0) {
            messenger_.showMessage(EmptyListingKeptMessage(userName_, stored), {}, stop_);
        }
        return stored == 0;
    case EmptyListing::Ask:
        break;
    }
    return stored == 0 || messenger_.askOkCancel(EmptyListingQuestion(userName_, stored), {}, stop_);
}

} // namespace vemto
