#pragma once

#include "schedule/OfferRows.h"
#include "schedule/Slots.h"
#include "store/AccountList.h"
#include "store/LocalStore.h"

#include <cstddef>
#include <string_view>

namespace vemto {

// The times of the simple setting: the picker's shown text (a leading "0" when it is not 8
// characters long), then each time the one before plus intervalSeconds, wrapping past midnight.
Slots SimpleIntervalTimes(std::string_view pickerText, int intervalSeconds, std::size_t count);

// "确定" of the simple setting: the selected rows, from the top, get those times one after the
// other. For each row: the row shows it; in memory, the first offer with the row's identifier of
// each account with the row's user name holds it; tbl_goods holds it. Returns the number of rows
// set, 0 when none is selected (nothing happens). A store error is passed on as StoreError at the
// failing row: the rows and memory hold the new times up to and including it, the store up to
// the row before it.
std::size_t ApplySimpleInterval(OfferRows& rows, LocalStore& store, AccountList& accounts,
                                std::string_view pickerText, int intervalSeconds);

} // namespace vemto
