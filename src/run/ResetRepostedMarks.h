#pragma once

#include "run/RunEvents.h"
#include "store/AccountList.h"

namespace vemto {

// Clears the reposted mark of every offer in memory and in the offer list (which then shows
// 0 reposted). The store is cleared by the caller.
void ResetRepostedMarks(AccountList& accounts, RunEvents& events);

} // namespace vemto
