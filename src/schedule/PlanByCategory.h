#pragma once

#include "schedule/PlanContext.h"
#include "schedule/PlanMode.h"

#include <cstddef>
#include <string_view>

namespace vemto {

// Plans every category of every account on its own over the whole windows: for each account in
// order and each of its categories in order, the account's offers of that category get the slots
// in offer order, in memory and in tbl_goods. Then the list is relisted with every offer of every
// account. Returns the number of rows listed; 0 when no category was planned, and at once when a
// category has no offer or its slots cannot be computed (the categories before it stay written,
// the list unchanged). A store error is passed on as StoreError: the offers in memory then hold
// the new times up to and including the failing one, the store up to the one before it.
std::size_t PlanByCategory(const PlanContext& context, std::string_view windowText, PlanMode mode,
                           std::string_view minuteRule, std::string_view secondRule);

} // namespace vemto
