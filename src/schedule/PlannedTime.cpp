#include "schedule/PlannedTime.h"

namespace vemto {

void StorePlannedTime(LocalStore& store, std::string_view gid, const std::string& time) {
    // The same text every time, so the store compiles the statement once.
    store.execute("UPDATE tbl_goods SET GSENDTIME = ? WHERE GID = ?", {time, gid});
}

void WritePlannedTime(OfferRows& rows, LocalStore& store, std::size_t row, const std::string& time) {
    rows.setPlannedTime(row, time);
    StorePlannedTime(store, rows.offerId(row), time);
}

} // namespace vemto
