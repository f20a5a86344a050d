#pragma once

#include "schedule/OfferRows.h"
#include "store/LocalStore.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vemto {

// Sets GSENDTIME to time in the tbl_goods rows of offer gid, with one statement (the identifier is
// bound as its text: the column's integer affinity compares a numeric one as a number, any other as
// stored). Throws StoreError with the driver's text.
void StorePlannedTime(LocalStore& store, std::string_view gid, const std::string& time);

// Writes one planned time to a row of the offer list: the row shows it, then tbl_goods holds it.
// Throws StoreError; the row then already shows the new time.
void WritePlannedTime(OfferRows& rows, LocalStore& store, std::size_t row, const std::string& time);

} // namespace vemto
