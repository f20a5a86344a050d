#pragma once

#include "app/UiPort.h"
#include "store/LocalStore.h"
#include "store/OfferBook.h"
#include "store/PasswordVault.h"
#include "web/MarketplaceClient.h"

#include <cstddef>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace vemto {

// The longest user name or password the add dialog takes, in characters.
inline constexpr std::size_t kAccountFieldLimit = 64;
// The refusal of a user name that is stored already.
inline constexpr const char* kDuplicateAccountMessage = "该用户已经添加，不能重复添加";
// The refusal of userName, the same account as stored (maybe in another letter case).
std::string DuplicateAccountMessage(const std::string& stored, const std::string& userName);
// What the start-up tells of stored accounts that are one seller (see AccountNameKey).
std::string SameAccountsStoredMessage(const std::vector<std::pair<std::string, std::string>>& pairs);

// What the account actions work on; store and book are null when the database could not be
// opened.
struct AccountParts {
    UiPort& ui;
    MarketplaceClient& marketplace;
    PasswordVault& vault;
    OfferBook* book;
    LocalStore* store;
};

// "确定" of the add-account dialog: trims spaces around the user name, checks the two fields, refuses
// the name of an account there is already (in any letter case), signs the account in, stores it (password
// protected) and appends it to the accounts. Every refusal is shown through the ui; a sign-in that could not
// reach the marketplace stores the account and says so. True when the account was added. A stop request ends
// the sign-in and releases a waiting box.
bool AddAccount(const AccountParts& parts, const std::string& userName, const std::string& password,
                std::stop_token stop = {});

// "修改密码": checks the new password as AddAccount does (a refusal changes nothing; without
// network it is stored with UncheckedPasswordMessage), then stores it protected and has the book
// hold it; the account's offers and plans stay. Said through the ui once done. True when stored.
bool ChangePassword(const AccountParts& parts, const std::string& userName, const std::string& password,
                    std::stop_token stop = {});
inline constexpr const char* kChooseAccountForPasswordMessage = "请选择要修改密码的用户";
std::string PasswordChangedMessage(const std::string& userName);

// Said when a password was stored without the marketplace having checked it (no network).
std::string UncheckedPasswordMessage(const std::string& userName);

// The questions before deleting (naming the account and how many offers go) and what is said
// once it is done.
std::string ClearOffersQuestion(const std::string& userName, std::size_t offerCount);
std::string OffersClearedMessage(const std::string& userName, std::size_t offerCount);
std::string DeleteAccountQuestion(const std::string& userName, std::size_t offerCount);
std::string AccountDeletedMessage(const std::string& userName, std::size_t offerCount);

// Deletes an account and all its offers from the store and from memory (the record stays as
// an empty one). A store error is shown with the driver's text and changes nothing. True when
// done.
bool DeleteAccount(const AccountParts& parts, const std::string& userName);

// "清空本地信息": deletes the offers of a user name from the store and from memory.
// True when done; a store error is shown and changes nothing.
bool ClearAccountOffers(const AccountParts& parts, const std::string& userName);

} // namespace vemto
