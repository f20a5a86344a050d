#pragma once

#include "model/OfferRecord.h"
#include "store/OfferBook.h"
#include "web/DownloadEvents.h"
#include "web/MarketplaceClient.h"

#include <cstddef>
#include <stop_token>
#include <string>
#include <vector>

namespace vemto {

// Downloads every valid offer of one loaded account from the marketplace: signs the account in,
// reads the published count, walks the list pages (kOfferPageSize offers each) and, once every
// offer has been read, has the book replace the account's offers (its rows in one transaction,
// then its offers and categories in memory). A download that signs in badly, falls short, is
// stopped or cannot store leaves the account's rows, planned times and in-memory offers as they
// were. Runs on the caller's thread (a background one: it waits on message boxes); events hear of
// its progress, and its caller tells its end.
class OfferDownload {
public:
    OfferDownload(MarketplaceClient& client, OfferBook& book, DownloadEvents& events);

    // Downloads the offers of the loaded account userName.
    DownloadOutcome run(const std::string& userName, std::stop_token stop = {});

private:
    DownloadOutcome download();
    // Reads list page pageNumber into the offers; returns the new running number. fetched
    // tells whether the page came whole.
    std::size_t FetchOfferListPage(int pageNumber, bool& fetched);
    // Fetches a page of the signed-in account; a session that expired meanwhile (the answer is
    // the sign-in page) is renewed once per download and the page fetched again.
    bool fetchSignedIn(const std::string& url, std::string& page);
    DownloadOutcome complete();

    MarketplaceClient& client_;
    OfferBook& book_;
    DownloadEvents& events_;

    // The download under way.
    std::string userName_;
    std::string password_;
    bool sessionRenewed_ = false;
    int published_ = 0;
    std::size_t running_ = 0; // index of the next offer to fill
    std::vector<OfferRecord> offers_;
    std::stop_token stop_;
};

} // namespace vemto
