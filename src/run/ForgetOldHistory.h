#pragma once

#include "store/LocalStore.h"
#include "system/Clock.h"

namespace vemto {

// How many days of history are kept before the day of the daily reset.
inline constexpr int kHistoryDays = 90;
// Removes the history of the dates more than kHistoryDays before the local date of day.
// Throws StoreError.
void ForgetOldHistory(LocalStore& store, TimePoint day);

} // namespace vemto
