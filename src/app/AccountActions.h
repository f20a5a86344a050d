#pragma once

#include "app/VemtoCore.h"

#include <stop_token>
#include <string>

namespace vemto {

// The longest user name or password the add dialog takes, in characters.
inline constexpr std::size_t kAccountFieldLimit = 64;

// "确定" of the add-account dialog: checks the two fields, signs the account in, stores it
// (password protected) and appends it to the accounts. Every refusal is shown through the
// core's messenger. True when the account was added (the dialog then closes and the window
// adds the name to its choosers). A stop request ends the sign-in and releases a waiting box.
bool AddAccount(VemtoCore& core, const std::string& userName, const std::string& password,
                std::stop_token stop = {});

// Deletes an account and all its offers from the store and from memory (the record stays as
// an empty one). A store error is shown with the driver's text and ends the deletion there.
// True when every step was done.
bool DeleteAccount(VemtoCore& core, const std::string& userName);

// "清空本地信息": deletes the offers of a user name from the store and from memory.
// True when done; a store error is shown and ends it.
bool ClearAccountOffers(VemtoCore& core, const std::string& userName);

} // namespace vemto
