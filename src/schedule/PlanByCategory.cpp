#include "schedule/PlanByCategory.h"

#include "schedule/PlannedTime.h"

#include <string>
#include <vector>

namespace vemto {

namespace {

// One offer of the category being planned: where it sits in its account, and its identifier.
struct CategoryOffer {
    std::size_t index;
    std::string gid;
};

std::vector<CategoryOffer> OffersOfCategory(const Account& account, const std::string& category) {
    std::vector<CategoryOffer> found;
    for (std::size_t i = 0; i < account.offers.size(); ++i) {
        if (account.offers[i].gtype == category) {
            found.push_back({i, account.offers[i].gid});
        }
    }
    return found;
}

// Gives the first `count` picked offers their slots in memory, skipping an offer that is no
// longer where it was picked.
void SetTimesInMemory(AccountList& accounts, std::size_t position, const std::vector<CategoryOffer>& picked,
                      const Slots& slots, std::size_t count) {
    accounts.with(position, [&](Account& account) {
        for (std::size_t k = 0; k < count; ++k) {
            const auto index = picked[k].index;
            if (index < account.offers.size() && account.offers[index].gid == picked[k].gid) {
                account.offers[index].sendTime = slots[k];
            }
        }
    });
}

// The store is written outside the offers lock, so a repost worker that holds the store never
// waits on a plan that holds the offers.
void WriteCategory(const PlanContext& context, std::size_t position, const std::vector<CategoryOffer>& picked,
                   const Slots& slots) {
    for (std::size_t k = 0; k < picked.size(); ++k) {
        try {
            StorePlannedTime(context.store, picked[k].gid, slots[k]);
        } catch (const StoreError&) {
            SetTimesInMemory(context.accounts, position, picked, slots, k + 1);
            throw;
        }
    }
    SetTimesInMemory(context.accounts, position, picked, slots, picked.size());
}

std::vector<OfferRecord> EveryOffer(AccountList& accounts) {
    return accounts.withAll([](const auto& all) {
        std::vector<OfferRecord> offers;
        for (const Account& account : all) {
            offers.insert(offers.end(), account.offers.begin(), account.offers.end());
        }
        return offers;
    });
}

} // namespace

std::size_t PlanByCategory(const PlanContext& context, std::string_view windowText, PlanMode mode,
                           std::string_view minuteRule, std::string_view secondRule) {
    bool planned = false;
    const std::size_t accountCount = context.accounts.size();
    for (std::size_t position = 0; position < accountCount; ++position) {
        const auto categories =
            context.accounts.with(position, [](const Account& a) { return a.categories; });
        for (const std::string& category : categories) {
            const auto picked = context.accounts.with(
                position, [&](const Account& a) { return OffersOfCategory(a, category); });
            if (picked.empty()) {
                return 0;
            }
            const auto slots = ComputeSlots(mode, picked.size(), windowText, minuteRule, secondRule);
            if (!slots) {
                return 0;
            }
            WriteCategory(context, position, picked, *slots);
            planned = true;
        }
    }
    if (!planned) {
        return 0;
    }
    const std::vector<OfferRecord> offers = EveryOffer(context.accounts);
    context.rows.relist(offers);
    return offers.size();
}

} // namespace vemto
