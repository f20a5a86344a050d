#pragma once

#include "model/Account.h"
#include "model/PlannedTime.h"
#include "model/PublishRules.h"
#include "schedule/PlanMode.h"

#include <optional>
#include <span>
#include <string>

namespace vemto {

// Plans every category of every account on its own over the whole windows: for each account in
// order and each of its categories in order, the account's offers of that category get the slots
// in offer order. A category without offers (its offers were cleared) is passed over. Nothing
// when no category was planned or the slots of one cannot be computed.
std::optional<Plan> PlanByCategory(std::span<const Account> accounts, PlanMode mode,
                                   const std::string& windowText, const PublishRules& rules);

} // namespace vemto
