#include "app/PlanApplication.h"

#include "store/OfferTable.h"

#include <string>
#include <unordered_map>

namespace vemto {

namespace {

// The planned time of each offer, found by account and identifier in constant time.
using TimesByOffer = std::unordered_map<std::string, std::unordered_map<std::string, const std::string*>>;

TimesByOffer IndexPlan(const Plan& plan) {
    TimesByOffer index;
    for (const PlannedTime& planned : plan) {
        index[planned.userName][planned.gid] = &planned.time;
    }
    return index;
}

} // namespace

void ApplyPlan(LocalStore& store, AccountList& accounts, const Plan& plan) {
    if (plan.empty()) {
        return;
    }
    OfferTable(store).setPlannedTimes(plan);
    const TimesByOffer index = IndexPlan(plan);
    accounts.withAll([&](std::deque<Account>& all) {
        for (Account& account : all) {
            const auto ofAccount = index.find(account.userName);
            if (account.isDeleted() || ofAccount == index.end()) {
                continue;
            }
            for (OfferRecord& offer : account.offers) {
                if (const auto found = ofAccount->second.find(offer.gid); found != ofAccount->second.end()) {
                    offer.sendTime = *found->second;
                }
            }
        }
    });
}

} // namespace vemto
