#include "schedule/PlannedTime.h"

#include <charconv>

namespace vemto {

std::optional<std::int64_t> OfferIdNumber(std::string_view gid) {
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(gid.data(), gid.data() + gid.size(), number);
    if (gid.empty() || error != std::errc() || end != gid.data() + gid.size()) {
        return std::nullopt;
    }
    return number;
}

void StorePlannedTime(LocalStore& store, std::string_view gid, const std::string& time) {
    if (const auto number = OfferIdNumber(gid)) {
        // The same text every time, so the store compiles the statement once.
        store.execute("UPDATE tbl_goods SET GSENDTIME = ? WHERE GID = ?", {time, *number});
    }
}

void WritePlannedTime(OfferRows& rows, LocalStore& store, std::size_t row, const std::string& time) {
    rows.setPlannedTime(row, time);
    StorePlannedTime(store, rows.offerId(row), time);
}

} // namespace vemto
