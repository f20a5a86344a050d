#pragma once

#include "store/LocalStore.h"
#include "store/PasswordVault.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// One stored account. password is empty when the stored value cannot be opened (see
// PasswordVault::unprotect); such an account must never be signed in or deleted on the strength
// of a failed sign-in.
struct StoredUser {
    std::string userName;
    std::optional<std::string> password;
};

// The stored accounts (tbl_user): every statement on them. Every operation throws StoreError with
// the driver's text.
class UserTable {
public:
    explicit UserTable(LocalStore& store) : store_(store) {}

    // Every account, in the order the store returns them.
    std::vector<StoredUser> all(const PasswordVault& vault);
    std::vector<std::string> names();
    // Adds an account with the password in its protected form.
    void insert(PasswordVault& vault, std::string_view userName, std::string_view password);
    // Gives the account a new password, stored in its protected form.
    void updatePassword(PasswordVault& vault, std::string_view userName, std::string_view password);
    // Deletes the account rows of a user name.
    void remove(std::string_view userName);

private:
    LocalStore& store_;
};

} // namespace vemto
