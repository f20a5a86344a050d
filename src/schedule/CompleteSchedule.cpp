/*
 * Picks the planner by mode and lets its result decide whether the accounts are emptied and filled
 * again one by one. The planner has to finish first, because the reload reads back the times from
 * the store.
 */
#include "schedule/CompleteSchedule.h"

#include "schedule/SchedulePlan.h"
#include "store/LoadAccountOffers.h"

namespace vemto {

namespace {

void ReloadAccounts(const PlanContext& context, Messenger& messenger) {
    const std::size_t accountCount = context.accounts.size();
    for (std::size_t position = 0; position < accountCount; ++position) {
        // Every account is emptied, the deleted ones too; those are not loaded again and so end up
        // with no offers or categories in memory.
        const bool deleted = context.accounts.with(position, [](Account& account) {
            account.offers.clear();
            account.categories.clear();
            return account.isDeleted();
        });
        if (!deleted) {
            LoadAccountOffers(context.store, context.accounts, position, messenger);
        }
    }
}

} // namespace

std::size_t CompleteSchedule(const PlanContext& context, Messenger& messenger,
                             const ScheduleRequest& request) {
    // Any mode but Even goes to the rules planner, the only one that is given the rule texts.
    const std::size_t result = request.mode == PlanMode::Even
                                   ? PlanEvenly(context, request.onlySelected, request.windowText)
                                   : PlanByRules(context, request.onlySelected, request.rules.minuteRule,
                                                 request.rules.secondRule, request.windowText);
    if (result != 0) {
        ReloadAccounts(context, messenger);
    }
    return result;
}

} // namespace vemto
