#pragma once

#include "store/LocalStore.h"
#include "store/PasswordVault.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// One row of tbl_user. password is empty when the stored value cannot be opened
// (see PasswordVault::unprotect); such an account must never be signed in or deleted
// on the strength of a failed sign-in.
struct StoredUser {
    std::string userName;
    std::optional<std::string> password;
};

// Every account row, in the order the store returns them.
std::vector<StoredUser> ReadStoredUsers(LocalStore& store, const PasswordVault& vault);
// Adds an account row with the password in its protected form.
void InsertUser(LocalStore& store, PasswordVault& vault, std::string_view userName,
                std::string_view password);
// Deletes the account rows of a user name.
void DeleteUserRows(LocalStore& store, std::string_view userName);
// Deletes every offer row of a user name.
void DeleteUserOffers(LocalStore& store, std::string_view userName);

} // namespace vemto
