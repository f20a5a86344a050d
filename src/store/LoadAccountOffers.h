#pragma once

#include "store/AccountList.h"
#include "store/LocalStore.h"
#include "store/Messenger.h"
#include "store/QueryResult.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace vemto {

// Fills the offers and categories of the account at position from tbl_goods.
// Returns -1 (and changes nothing) when the count query yields no row, else 0.
// A store error is shown as "Database error: " and the driver's text; the account
// then keeps the offers read before the error, or its offers as they were when the
// error came before the offers were read.
int LoadAccountOffers(LocalStore& store, AccountList& accounts, std::size_t position, Messenger& messenger);

// An offer record from a tbl_goods row with GID, GNAME, GTYPE, GSENDTIME, GSENDED and
// UNAME, its repost address built by the title rule.
OfferRecord OfferFromRow(const QueryResult::Row& row);

// The distinct categories of a user's offers, in the order the store returns them.
std::vector<std::string> ReadCategories(LocalStore& store, std::string_view userName);

// "Database error: " followed by the store's text.
std::string DatabaseErrorMessage(const StoreError& error);

} // namespace vemto
