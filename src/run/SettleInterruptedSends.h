#pragma once

#include "store/LocalStore.h"
#include "store/OfferBook.h"
#include "system/LocalCalendar.h"

#include <cstddef>

namespace vemto {

// The repost requests that a program which ended (killed, a power cut) left without their outcome
// in the journal: each counts as reposted on its day, so it is never sent twice, and is recorded
// once now ("interrupted"). Called as a program starts, before any run: a request of a run going on
// is in the journal too, and is that run's to settle. Returns how many. Throws StoreError.
std::size_t SettleInterruptedSends(OfferBook& book, LocalStore& store, TimePoint now);

} // namespace vemto
