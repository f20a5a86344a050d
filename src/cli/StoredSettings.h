#pragma once

#include "schedule/PublishRules.h"
#include "store/LocalStore.h"
#include "store/Messenger.h"

#include <string>

namespace vemto {

// The time-window text as the start-up reads it: the last row of tbl_config wins, and two or
// more rows are shown as the start-up shows them. Throws StoreError.
std::string ReadStoredTimeWindowText(LocalStore& store, Messenger& messenger);

// The stored publish rules (the last row of tbl_advset wins); both empty before rules were
// saved. Throws StoreError.
PublishRules ReadStoredPublishRules(LocalStore& store);

} // namespace vemto
