#pragma once

#include "model/OfferRecord.h"
#include "store/OfferBook.h"
#include "web/DownloadEvents.h"
#include "web/MarketplaceClient.h"

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace vemto {

// Downloads every valid offer of one loaded account from the marketplace: signs the account in,
// reads the published count, walks the list pages (kOfferPageSize offers each) and has the book
// replace the account's offers (its rows in one transaction, then its offers and categories in
// memory) when the list was read whole: every published offer read, each once, or a list that
// ended by itself before the count on the page the count makes its last (a short last page),
// which is stored and told. A list that shows an offer twice has shifted between its pages and
// pushed another off unread: that is incomplete, as are a failed page and a short page before
// the last one (told with its number: the marketplace broke the list off). A download that
// signs in badly, is incomplete, is stopped, cannot store or lists nothing where the account
// has offers (unless that is confirmed) leaves the account's rows, planned times and in-memory
// offers as they were. Runs on the caller's thread (a background one: it waits on message
// boxes); events hear of its progress, and its caller tells its end.
class OfferDownload {
public:
    // How a list read whole is stored: its offers (each identifier once), and whether they are
    // the published count (false: the list ended by itself on its last page, short of the count).
    // False when the account is no longer loaded. May throw StoreError.
    using ListingStore = std::function<bool(std::vector<OfferRecord> offers, bool countReached)>;

    // What goes wrong is told to the client's messenger, or to messenger.
    OfferDownload(MarketplaceClient& client, OfferBook& book, DownloadEvents& events);
    OfferDownload(MarketplaceClient& client, OfferBook& book, DownloadEvents& events, Messenger& messenger);

    // Downloads the offers of the loaded account userName.
    DownloadOutcome run(const std::string& userName, std::stop_token stop = {},
                        EmptyListing emptyListing = EmptyListing::Ask);
    // A list read whole goes to store in place of replacing the account's offers; store tells
    // whatever it keeps or drops.
    void storeWith(ListingStore store) { store_ = std::move(store); }

private:
    // How the walk over the list pages ended.
    enum class ListingEnd {
        ReadWhole,  // the published count of offers read
        EndedShort, // the last page the count calls for came short: fewer offers than the count
        Broken,     // a page failed, or a page before the last came short
    };

    DownloadOutcome download();
    ListingEnd readListing();
    // Reads list page pageNumber into the offers; returns the new running number. fetched
    // tells whether the page came whole.
    std::size_t FetchOfferListPage(int pageNumber, bool& fetched);
    // Fetches a page of the signed-in account; a session that expired meanwhile (the answer is
    // the sign-in page) is renewed once per download and the page fetched again.
    bool fetchSignedIn(const std::string& url, std::string& page);
    DownloadOutcome complete(ListingEnd end);
    // True when the account has no offer to lose, or the person (or the caller) allows it.
    bool mayTakeEveryOfferAway();

    MarketplaceClient& client_;
    OfferBook& book_;
    DownloadEvents& events_;
    Messenger& messenger_;
    ListingStore store_;

    // The download under way.
    std::string userName_;
    std::string password_;
    EmptyListing emptyListing_ = EmptyListing::Ask;
    bool sessionRenewed_ = false;
    int published_ = 0;
    std::size_t running_ = 0; // index of the next offer to fill
    std::vector<OfferRecord> offers_;
    std::stop_token stop_;
};

} // namespace vemto
