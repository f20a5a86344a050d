#pragma once

#include "model/Account.h"
#include "model/PlannedTime.h"
#include "model/PublishRules.h"
#include "schedule/AppliedPlanMode.h"

#include <string>
#include <unordered_set>

namespace vemto {

// Planned times for the offers of account named in newGids (offers a download found, or left
// without a time), by the mode last applied to the account, in the seconds its other offers leave
// free: no planned offer moves. Even spread and rules take the times the mode gives for the
// account (or the category, planned per category) as it is now, skipping the seconds taken, then
// the next free second inside the windows after each of those times; once no second inside the
// windows is free, the mode's times themselves, shared (never a time outside the windows). An
// interval goes on from the account's last planned time, in free seconds, as its plan by hand
// does without windows. The new offers in list order; nothing when no time can be computed.
Plan PlanNewOffers(const Account& account, const std::unordered_set<std::string>& newGids,
                   const AppliedPlanMode& mode, const std::string& windowText, const PublishRules& rules);

} // namespace vemto
