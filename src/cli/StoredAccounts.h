#pragma once

#include "app/VemtoCore.h"

#include <optional>
#include <string>

namespace vemto {

// Puts the stored accounts (of userName alone when given) into the core's accounts with their
// offers and categories, in the order of tbl_user, without signing any of them in. An account
// whose stored password cannot be opened is loaded with an empty password: its offers can be
// planned, but it cannot sign in. Throws StoreError.
void LoadStoredAccounts(VemtoCore& core, const std::optional<std::string>& userName = std::nullopt);

} // namespace vemto
