/*
 * Keeps named texts in tbl_setting; setText with an empty text deletes the row, so text then
 * returns nothing.
 */
#include "store/SettingTable.h"

namespace vemto {

std::optional<std::string> SettingTable::text(std::string_view name) {
    const auto rows = store_.query("SELECT SVALUE FROM tbl_setting WHERE SNAME = ?", {name});
    if (rows.empty()) {
        return std::nullopt;
    }
    return rows[0].text("SVALUE");
}

void SettingTable::setText(std::string_view name, std::string_view value) {
    if (value.empty()) {
        store_.execute("DELETE FROM tbl_setting WHERE SNAME = ?", {name});
    } else {
        // The conflict clause relies on SNAME being unique and turns a second store of a name into
        // an update.
        store_.execute("INSERT INTO tbl_setting (SNAME, SVALUE) VALUES (?, ?) "
                       "ON CONFLICT (SNAME) DO UPDATE SET SVALUE = excluded.SVALUE",
                       {name, value});
    }
}

} // namespace vemto
