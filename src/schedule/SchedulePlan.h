#pragma once

#include "schedule/PlanContext.h"

#include <cstddef>
#include <string_view>

namespace vemto {

// Plans the offer list spread evenly over the windows of windowText. The scope is the selected
// rows when onlySelected is set, else every row; without onlySelected and with byCategory set it
// is PlanByCategory instead. Slot k goes to the k-th row of the scope, in row order: the row
// shows it and tbl_goods holds it. Returns the number of rows planned, 0 when nothing was
// (no row in scope, no window): then nothing is written. A store error ends the plan at the
// failing statement and is passed on as StoreError; the caller shows its text alone.
std::size_t PlanEvenly(const PlanContext& context, bool onlySelected, std::string_view windowText);

// As PlanEvenly, with the times built from the publish rules (and PlanByCategory in rules mode).
std::size_t PlanByRules(const PlanContext& context, bool onlySelected, std::string_view minuteRule,
                        std::string_view secondRule, std::string_view windowText);

} // namespace vemto
