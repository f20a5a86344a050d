/*
 * Loads and saves the options row of tbl_sysconfig. Loading keeps the struct's defaults when the
 * table is empty.
 */
#include "store/SystemOptions.h"

namespace vemto {

SystemOptions LoadSystemOptions(LocalStore& store) {
    SystemOptions options;
    const auto rows = store.query("SELECT autorun, shutdown, settime FROM tbl_sysconfig");
    if (!rows.empty()) {
        options.autorun = static_cast<int>(rows[0].integer("autorun"));
        options.shutdown = static_cast<int>(rows[0].integer("shutdown"));
        options.settime = static_cast<int>(rows[0].integer("settime"));
    }
    return options;
}

void SaveSystemOptions(LocalStore& store, const SystemOptions& options) {
    // Clearing the table first leaves the new row as the only one, which loading relies on because
    // it looks at rows[0] alone.
    store.execute("DELETE FROM tbl_sysconfig");
    store.execute("INSERT INTO tbl_sysconfig (autorun, shutdown, settime) VALUES (?, ?, ?)",
                  {options.autorun, options.shutdown, options.settime});
}

} // namespace vemto
