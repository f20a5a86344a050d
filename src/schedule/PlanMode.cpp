/*
 * Picks the slot algorithm for a mode; the even spread never sees the rule texts, so their content
 * cannot affect its result.
 */
#include "schedule/PlanMode.h"

#include "schedule/EvenSpread.h"
#include "schedule/RuleTimes.h"

namespace vemto {

std::optional<Slots> ComputeSlots(PlanMode mode, std::size_t count, std::string_view windowText,
                                  std::string_view minuteRule, std::string_view secondRule) {
    if (mode == PlanMode::Rules) {
        return RuleTimes(count, windowText, minuteRule, secondRule);
    }
    return EvenSpread(count, windowText);
}

} // namespace vemto
