#pragma once

#include "model/AccountList.h"
#include "model/PlannedTime.h"
#include "store/LocalStore.h"

namespace vemto {

// Writes a computed plan: the store first, in one transaction, then the offers in memory (every
// offer of the plan's account with the plan's identifier). After a StoreError nothing has changed,
// in the store or in memory, so a plan is never half applied.
void ApplyPlan(LocalStore& store, AccountList& accounts, const Plan& plan);

} // namespace vemto
