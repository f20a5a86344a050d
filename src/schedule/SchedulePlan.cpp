#include "schedule/SchedulePlan.h"

#include "schedule/PlanByCategory.h"
#include "schedule/PlanMode.h"
#include "schedule/PlannedTime.h"

#include <numeric>
#include <vector>

namespace vemto {

namespace {

std::vector<std::size_t> AllRows(const OfferRows& rows) {
    std::vector<std::size_t> all(rows.rowCount());
    std::iota(all.begin(), all.end(), std::size_t{0});
    return all;
}

std::size_t PlanRows(const PlanContext& context, bool onlySelected, PlanMode mode,
                     std::string_view windowText, std::string_view minuteRule, std::string_view secondRule) {
    if (!onlySelected && context.byCategory) {
        return PlanByCategory(context, windowText, mode, minuteRule, secondRule);
    }
    const std::vector<std::size_t> scope = onlySelected ? context.rows.selectedRows() : AllRows(context.rows);
    if (scope.empty()) {
        return 0;
    }
    // Every slot is computed before anything is written.
    const auto slots = ComputeSlots(mode, scope.size(), windowText, minuteRule, secondRule);
    if (!slots) {
        return 0;
    }
    for (std::size_t k = 0; k < scope.size(); ++k) {
        WritePlannedTime(context.rows, context.store, scope[k], (*slots)[k]);
    }
    return scope.size();
}

} // namespace

std::size_t PlanEvenly(const PlanContext& context, bool onlySelected, std::string_view windowText) {
    return PlanRows(context, onlySelected, PlanMode::Even, windowText, {}, {});
}

std::size_t PlanByRules(const PlanContext& context, bool onlySelected, std::string_view minuteRule,
                        std::string_view secondRule, std::string_view windowText) {
    return PlanRows(context, onlySelected, PlanMode::Rules, windowText, minuteRule, secondRule);
}

} // namespace vemto
