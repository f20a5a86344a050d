#pragma once

#include "store/LocalStore.h"
#include "store/PasswordVault.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

namespace vemto::test {

// A new empty Vemto database in a temp folder, opened, with a password vault whose
// key file lives in the same folder.
class TestDatabase {
public:
    TestDatabase();

    LocalStore& store() { return *store_; }
    PasswordVault& vault() { return vault_; }
    const std::filesystem::path& file() const { return file_; }
    const TempDir& dir() const { return dir_; }

    // Closes and opens the database file again, as a restart of the program does.
    void reopen();
    // Closes the database: Windows removes no open file.
    void close() { store_.reset(); }

    // Adds a tbl_goods row; sendTime empty means NULL.
    void addOffer(const std::string& gid, const std::string& title, const std::string& category,
                  const std::string& user, const std::string& sendTime = {}, int sended = 0);
    // Adds count offers of user with the identifiers firstGid, firstGid + 1, ...: a long title
    // ending in the identifier, one of 20 categories; sendTime empty means NULL. A million rows
    // take a second or two inside a transaction.
    void addManyOffers(const std::string& user, long long firstGid, std::size_t count,
                       const std::string& sendTime = {});

private:
    TempDir dir_;
    std::filesystem::path file_;
    PasswordVault vault_;
    std::unique_ptr<LocalStore> store_;
};

} // namespace vemto::test
