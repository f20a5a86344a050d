#include "store/UserTable.h"

namespace vemto {

std::vector<StoredUser> ReadStoredUsers(LocalStore& store, const PasswordVault& vault) {
    std::vector<StoredUser> users;
    for (const auto row : store.query("SELECT * FROM tbl_user")) {
        users.push_back({row.text("username"), vault.unprotect(row.text("password"))});
    }
    return users;
}

void InsertUser(LocalStore& store, PasswordVault& vault, std::string_view userName,
                std::string_view password) {
    store.execute("INSERT INTO tbl_user (username, password) VALUES (?, ?)",
                  {userName, vault.protect(password)});
}

void DeleteUserRows(LocalStore& store, std::string_view userName) {
    store.execute("DELETE FROM tbl_user WHERE username = ?", {userName});
}

void DeleteUserOffers(LocalStore& store, std::string_view userName) {
    store.execute("DELETE FROM tbl_goods WHERE UNAME = ?", {userName});
}

} // namespace vemto
