#pragma once

#include "model/Messenger.h"
#include "model/OfferRecord.h"
#include "store/LocalStore.h"

#include <stop_token>
#include <string_view>
#include <vector>

namespace vemto {

// Replaces every stored offer of the account by the given offers (keeping the planned times of
// the offers still listed, which the records then hold too), in
// one transaction: after a store error, shown as "Database error: " with the store's text,
// the account's previous rows are all still there. Returns false after such an error.
bool StoreAccountOffers(LocalStore& store, std::string_view userName, std::vector<OfferRecord>& offers,
                        Messenger& messenger, std::stop_token stop = {});

} // namespace vemto
