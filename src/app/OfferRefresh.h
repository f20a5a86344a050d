#pragma once

#include "app/DailyRefresh.h"
#include "model/Messenger.h"
#include "run/HistoryWriter.h"
#include "store/LocalStore.h"
#include "store/OfferBook.h"
#include "system/Clock.h"
#include "web/MarketplaceClient.h"

#include <cstddef>
#include <mutex>
#include <stop_token>
#include <string>
#include <unordered_set>

namespace vemto {

// One account's daily refresh: its offers downloaded again (planned times kept, offers gone from
// the list gone from the plan, never an offer removed by a download that failed or listed none),
// the new offers planned by the mode last applied to the account in the seconds left free, and
// the refresh recorded in the history (result "refreshed", the counts in the detail). The counts
// add up until taken, for the one notice of a pass.
class OfferRefresh {
public:
    struct Services {
        MarketplaceClient& marketplace;
        OfferBook& book;
        LocalStore& store;
        Messenger& notices;
        HistoryWriter& history;
        Clock& clock;
    };
    struct Counts {
        std::size_t added = 0;
        std::size_t removed = 0;
        std::size_t refreshed = 0; // accounts
    };

    explicit OfferRefresh(Services services) : services_(services) {}

    // A later try tells nothing of its failure: the first try told it.
    DailyRefresh::AccountResult refresh(const std::string& userName, bool laterTry, std::stop_token stop);
    // The counts since the last call.
    Counts takeCounts();

private:
    // Plans the new offers of userName (at position) as the account was planned last; nothing when
    // it never was.
    void planNewOffers(const std::string& userName, std::size_t position,
                       const std::unordered_set<std::string>& newGids);
    void record(const std::string& userName, std::size_t added, std::size_t removed);

    Services services_;
    std::mutex countsMutex_;
    Counts counts_;
};

// "新增 N 条，下架 M 条"
std::string RefreshCountsText(std::size_t added, std::size_t removed);

} // namespace vemto
