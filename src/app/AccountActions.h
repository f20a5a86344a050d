#pragma once

#include "app/UiPort.h"
#include "store/LocalStore.h"
#include "store/OfferBook.h"
#include "store/PasswordVault.h"
#include "web/MarketplaceClient.h"

#include <cstddef>
#include <stop_token>
#include <string>

namespace vemto {

// The longest user name or password the add dialog takes, in characters.
inline constexpr std::size_t kAccountFieldLimit = 64;
// The refusal of a user name that is stored already.
inline constexpr const char* kDuplicateAccountMessage = "该用户已经添加，不能重复添加";

// What the account actions work on; store and book are null when the database could not be
// opened.
struct AccountParts {
    UiPort& ui;
    MarketplaceClient& marketplace;
    PasswordVault& vault;
    OfferBook* book;
    LocalStore* store;
};

// "确定" of the add-account dialog: checks the two fields, signs the account in, stores it
// (password protected) and appends it to the accounts. Every refusal is shown through the ui.
// True when the account was added. A stop request ends the sign-in and releases a waiting box.
bool AddAccount(const AccountParts& parts, const std::string& userName, const std::string& password,
                std::stop_token stop = {});

// Deletes an account and all its offers from the store and from memory (the record stays as
// an empty one). A store error is shown with the driver's text and changes nothing. True when
// done.
bool DeleteAccount(const AccountParts& parts, const std::string& userName);

// "清空本地信息": deletes the offers of a user name from the store and from memory.
// True when done; a store error is shown and changes nothing.
bool ClearAccountOffers(const AccountParts& parts, const std::string& userName);

} // namespace vemto
