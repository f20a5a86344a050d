#pragma once

#include "model/AccountList.h"
#include "run/RunEvents.h"
#include "store/LocalStore.h"
#include "system/Clock.h"

namespace vemto {

// Clears the reposted mark of every offer in memory and in the offer list (which then shows
// 0 reposted). The store is cleared by the caller.
void ResetRepostedMarks(AccountList& accounts, RunEvents& events);

// Remembers now as the last look at the date. When the look before was on another day, earlier
// or later (but for the daily reset's own mark of the day it begins), a new day has begun since:
// clears every reposted mark in the store and returns true.
// Throws StoreError; the date and the marks then stay as they were.
bool ClearStoredMarksOnANewDay(LocalStore& store, TimePoint now);

// How many days of history are kept before the day of the daily reset.
inline constexpr int kHistoryDays = 90;
// Removes the history of the dates more than kHistoryDays before the local date of day.
// Throws StoreError.
void ForgetOldHistory(LocalStore& store, TimePoint day);

} // namespace vemto
