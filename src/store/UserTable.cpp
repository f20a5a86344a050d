/*
 * Moves accounts between tbl_user and the caller. Passwords pass through the vault on the way,
 * protect before a write and unprotect after a read, so the statements carry only the protected
 * form. names reads no passwords and needs no vault.
 */
#include "store/UserTable.h"

namespace vemto {

std::vector<StoredUser> UserTable::all(const PasswordVault& vault) {
    std::vector<StoredUser> users;
    for (const auto row : store_.query("SELECT username, password FROM tbl_user")) {
        // An account whose password cannot be opened is still listed, with an empty optional.
        users.push_back({row.text("username"), vault.unprotect(row.text("password"))});
    }
    return users;
}

std::vector<std::string> UserTable::names() {
    std::vector<std::string> names;
    for (const auto row : store_.query("SELECT username FROM tbl_user")) {
        names.push_back(row.text("username"));
    }
    return names;
}

void UserTable::insert(PasswordVault& vault, std::string_view userName, std::string_view password) {
    store_.execute("INSERT INTO tbl_user (username, password) VALUES (?, ?)",
                   {userName, vault.protect(password)});
}

void UserTable::updatePassword(PasswordVault& vault, std::string_view userName, std::string_view password) {
    // The password is bound first, following the order of the placeholders.
    store_.execute("UPDATE tbl_user SET password = ? WHERE username = ?",
                   {vault.protect(password), userName});
}

void UserTable::remove(std::string_view userName) {
    store_.execute("DELETE FROM tbl_user WHERE username = ?", {userName});
}

} // namespace vemto
