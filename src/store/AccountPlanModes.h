#pragma once

#include "store/LocalStore.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace vemto {

// The plan mode last applied to each account (tbl_setting, its text as the planning writes it), so
// that a daily refresh plans the offers it finds the same way. Throws StoreError.
std::optional<std::string> LoadAccountPlanMode(LocalStore& store, std::string_view userName);
// Remembers modeText for every account of userNames, in one transaction.
void SaveAccountPlanMode(LocalStore& store, const std::set<std::string>& userNames,
                         std::string_view modeText);

} // namespace vemto
