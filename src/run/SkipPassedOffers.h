#pragma once

#include "store/LocalStore.h"
#include "store/OfferBook.h"

#include <cstddef>
#include <string>

namespace vemto {

// The person chose "今天跳过" at stamp ("%Y-%m-%d %H:%M:%S"): every offer whose planned time had
// passed by then, not reposted and not skipped already that day, is recorded as skipped, in one
// transaction. Only those: an offer that arrives later that day (a refresh's) is caught up as any
// other. Returns how many were recorded. Throws StoreError with nothing recorded.
std::size_t SkipPassedOffers(const OfferBook& book, LocalStore& store, const std::string& stamp);

} // namespace vemto
