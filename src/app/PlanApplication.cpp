/*
 * Writes a plan to the store and then to the loaded accounts, both through one index of user name
 * and offer identifier.
 */
#include "app/PlanApplication.h"

#include "store/OfferTable.h"

namespace vemto {

void ApplyPlan(LocalStore& store, AccountList& accounts, const Plan& plan) {
    if (plan.empty()) {
        return;
    }
    const PlanIndex index(plan);
    // Must come first: if it throws, the times in memory are still the old ones.
    OfferTable(store).setPlannedTimes(index);
    accounts.withAll([&](std::deque<Account>& all) {
        for (Account& account : all) {
            if (account.isDeleted()) {
                continue;
            }
            for (OfferRecord& offer : account.offers) {
                if (const std::string* time = index.find(account.userName, offer.gid)) {
                    offer.sendTime = *time;
                }
            }
        }
    });
}

} // namespace vemto
