/*
 * Pairs offers with computed times by position. ComputePlan sends a request either to
 * PlanByCategory, which comes back to PlanInOrder for each category, or straight to PlanInOrder
 * for the given scope. PlaceInOrder does the same pairing inside an existing plan.
 */
#include "schedule/SchedulePlan.h"

#include "schedule/PlanByCategory.h"

namespace vemto {

std::optional<Plan> PlanInOrder(const std::vector<OfferRef>& scope, PlanMode mode,
                                const std::string& windowText, const PublishRules& rules) {
    if (scope.empty()) {
        return std::nullopt;
    }
    auto slots = ComputeSlots(mode, scope.size(), windowText, rules.minuteRule, rules.secondRule);
    if (!slots) {
        return std::nullopt;
    }
    Plan plan;
    plan.reserve(scope.size());
    for (std::size_t k = 0; k < scope.size(); ++k) {
        // Slots are matched by index, so ComputeSlots has to return at least as many as were asked
        // for.
        plan.push_back({scope[k].gid, scope[k].userName, std::move((*slots)[k])});
    }
    return plan;
}

bool PlaceInOrder(Plan& plan, PlanMode mode, const std::string& windowText, const PublishRules& rules) {
    if (plan.empty()) {
        return false;
    }
    auto slots = ComputeSlots(mode, plan.size(), windowText, rules.minuteRule, rules.secondRule);
    // Checked before any time is written, which leaves the plan untouched on failure.
    if (!slots) {
        return false;
    }
    for (std::size_t k = 0; k < plan.size(); ++k) {
        plan[k].time = std::move((*slots)[k]);
    }
    return true;
}

std::optional<Plan> ComputePlan(const ScheduleRequest& request, const std::vector<OfferRef>& scope,
                                std::span<const Account> accounts) {
    // The scope is ignored on this path; the offers come from accounts.
    if (request.plansEveryAccount()) {
        return PlanByCategory(accounts, request.mode, request.windowText, request.rules);
    }
    return PlanInOrder(scope, request.mode, request.windowText, request.rules);
}

} // namespace vemto
