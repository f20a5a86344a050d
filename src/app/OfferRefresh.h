#pragma once

#include "app/DailyRefresh.h"
#include "model/Messenger.h"
#include "model/PlannedTime.h"
#include "model/PublishRules.h"
#include "run/HistoryWriter.h"
#include "run/SignInRests.h"
#include "schedule/AppliedPlanMode.h"
#include "store/LocalStore.h"
#include "store/OfferBook.h"
#include "system/Clock.h"
#include "web/MarketplaceClient.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// One account's daily refresh: its offers downloaded again (planned times kept, never an offer
// removed by a download that failed or listed none), the refresh recorded in the history (result
// "refreshed", the counts in the detail). The counts add up until taken, for the one notice of a
// pass.
//
// A refresh removes only what it can prove withdrawn: an offer missing from a list read whole (the
// published count). Offers missing from a list that ended short of its count, or more of them
// than a tenth of the account's offers (or more than 50), are kept and told; a refresh of a later
// day removes those it finds missing again (PendingWithdrawal).
//
// The offers are stored in one transaction with the plan of the new ones (by the mode last applied
// to the account, in the seconds left free inside the windows): a new offer of a planned account
// is never stored without its time, and a refresh whose store fails stores neither, so the next
// try finds the offers new again.
class OfferRefresh {
public:
    struct Services {
        MarketplaceClient& marketplace;
        OfferBook& book;
        LocalStore& store;
        Messenger& notices;
        HistoryWriter& history;
        Clock& clock;
        // Shared with the runs: an account resting after a refused sign-in is not signed in by a
        // refresh, and a refresh's refused sign-in rests it for the runs too.
        SignInRests& signInRests;
    };
    struct Counts {
        std::size_t added = 0;
        std::size_t removed = 0;
        std::size_t held = 0;      // missing from the list, kept for a later day to agree
        std::size_t refreshed = 0; // accounts
    };
    // More missing offers than this, of an account of stored offers, wait for a later day's
    // refresh to agree.
    static bool TooManyToRemove(std::size_t missing, std::size_t stored) {
        return missing > 50 || missing * 10 > stored;
    }

    explicit OfferRefresh(Services services) : services_(services) {}

    // A later try tells nothing of its failure: the first try told it.
    DailyRefresh::AccountResult refresh(const std::string& userName, bool laterTry, std::stop_token stop);
    // The counts since the last call.
    Counts takeCounts();

private:
    struct Change {
        std::size_t added = 0;
        std::size_t removed = 0;
        std::size_t held = 0;
    };
    // Stores the list of the account at position, keeping the missing offers it cannot prove
    // withdrawn, with the plan of its unplanned offers; tells what it held. Throws StoreError.
    bool storeListing(const std::string& userName, std::size_t position, std::vector<OfferRecord> offers,
                      bool countReached, Change& change);
    void record(const std::string& userName, const Change& change);

    Services services_;
    std::mutex countsMutex_;
    Counts counts_;
};

// How a refresh plans an account's new offers: the mode last applied to the account, the windows
// and the rules.
struct NewOfferPlanning {
    AppliedPlanMode mode;
    std::string windowText;
    PublishRules rules;
};
// Nothing when the account was never planned: its new offers wait for a plan, as after a download
// by hand. Throws StoreError.
std::optional<NewOfferPlanning> LoadNewOfferPlanning(LocalStore& store, std::string_view userName);

// "新增 N 条，下架 M 条", and "，暂不下架 K 条" when offers were kept for a later day to agree.
std::string RefreshCountsText(std::size_t added, std::size_t removed, std::size_t held = 0);
// What a refresh tells of the offers missing from the list that it kept.
std::string HeldWithdrawalMessage(const std::string& userName, std::size_t held, bool countReached);

} // namespace vemto
