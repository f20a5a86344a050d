#pragma once

#include "model/AccountList.h"
#include "model/Messenger.h"
#include "store/LocalStore.h"

#include <cstddef>

namespace vemto {

// Fills the offers and categories of the account at position from the store. Returns 0.
// A store error is shown as "Database error: " and the driver's text; the account then keeps
// the offers read before the error, or its offers as they were when the error came before the
// offers were read.
int LoadAccountOffers(LocalStore& store, AccountList& accounts, std::size_t position, Messenger& messenger);

} // namespace vemto
