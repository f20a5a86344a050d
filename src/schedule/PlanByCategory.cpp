/*
 * Joins separate plans into one: each category's offers go to PlanInOrder on their own, and the
 * results are appended in account and category order. As each call gets the same windows, offers
 * of different categories may receive the same time.
 */
#include "schedule/PlanByCategory.h"

#include "schedule/SchedulePlan.h"

#include <vector>

namespace vemto {

namespace {

std::vector<OfferRef> OffersOfCategory(const Account& account, const std::string& category) {
    std::vector<OfferRef> found;
    for (const OfferRecord& offer : account.offers) {
        if (offer.gtype == category) {
            found.push_back({offer.gid, account.userName});
        }
    }
    return found;
}

} // namespace

std::optional<Plan> PlanByCategory(std::span<const Account> accounts, PlanMode mode,
                                   const std::string& windowText, const PublishRules& rules) {
    Plan plan;
    for (const Account& account : accounts) {
        for (const std::string& category : account.categories) {
            const std::vector<OfferRef> offers = OffersOfCategory(account, category);
            if (offers.empty()) {
                continue;
            }
            const auto planned = PlanInOrder(offers, mode, windowText, rules);
            if (!planned) {
                // One category without slots discards the categories already planned too, so a
                // caller never receives a partial plan.
                return std::nullopt;
            }
            plan.insert(plan.end(), planned->begin(), planned->end());
        }
    }
    if (plan.empty()) {
        return std::nullopt;
    }
    return plan;
}

} // namespace vemto
