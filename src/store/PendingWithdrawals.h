#pragma once

#include "store/LocalStore.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// Offers that a daily refresh found missing from an account's list but kept: too many to remove
// at once, or missing from a list that ended short of its count. A refresh of a later day removes
// those it finds missing again. Kept in tbl_setting, one text per account. Throws StoreError.
struct PendingWithdrawal {
    std::string day; // "%Y-%m-%d" of the refresh that found them missing
    std::vector<std::string> gids;
};

std::optional<PendingWithdrawal> LoadPendingWithdrawal(LocalStore& store, std::string_view userName);
// Stores pending for the account; nothing is kept when its gids are empty.
void SavePendingWithdrawal(LocalStore& store, std::string_view userName, const PendingWithdrawal& pending);

} // namespace vemto
