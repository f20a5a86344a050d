#pragma once

#include "schedule/OfferRows.h"
#include "store/LocalStore.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vemto {

// An offer identifier as the number tbl_goods compares it by; nothing when it is no decimal number.
std::optional<std::int64_t> OfferIdNumber(std::string_view gid);

// Sets GSENDTIME to time in the tbl_goods rows of offer gid, with one statement. An identifier that
// is no number matches no row and writes nothing. Throws StoreError with the driver's text.
void StorePlannedTime(LocalStore& store, std::string_view gid, const std::string& time);

// Writes one planned time to a row of the offer list: the row shows it, then tbl_goods holds it.
// Throws StoreError; the row then already shows the new time.
void WritePlannedTime(OfferRows& rows, LocalStore& store, std::size_t row, const std::string& time);

} // namespace vemto
