/*
 * Tracks requests in flight as rows of tbl_sending, identified by user, offer and day. begin
 * writes the row; it leaves through end or endWithin, which also store the outcome's history row,
 * or through cancel, which stores none. Rows that outlive their run are what unsettled and
 * everyUnsettled read back.
 */
#include "store/RepostJournal.h"

#include "store/HistoryTable.h"

namespace vemto {

void RepostJournal::begin(const std::string& userName, const std::string& gid, std::string_view day) {
    store_.execute("INSERT OR REPLACE INTO tbl_sending (UNAME, GID, SDAY) VALUES (?, ?, ?)",
                   {userName, gid, day});
}

void RepostJournal::end(const HistoryEntry& entry, std::string_view day) {
    store_.transaction([&] { endWithin(entry, day); });
}

void RepostJournal::endWithin(const HistoryEntry& entry, std::string_view day) {
    HistoryTable(store_).add(entry);
    // day must be the text given to begin: with another one the DELETE matches nothing and the
    // request stays unsettled.
    cancel(entry.userName, entry.gid, day);
}

void RepostJournal::cancel(const std::string& userName, const std::string& gid, std::string_view day) {
    store_.execute("DELETE FROM tbl_sending WHERE UNAME = ? AND GID = ? AND SDAY = ?", {userName, gid, day});
}

std::vector<std::string> RepostJournal::unsettled(const std::string& userName, std::string_view day) {
    std::vector<std::string> gids;
    for (const auto row :
         store_.query("SELECT GID FROM tbl_sending WHERE UNAME = ? AND SDAY = ?", {userName, day})) {
        gids.push_back(row.text("GID"));
    }
    return gids;
}

std::vector<RepostJournal::Request> RepostJournal::everyUnsettled() {
    std::vector<Request> requests;
    for (const auto row : store_.query("SELECT UNAME, GID, SDAY FROM tbl_sending ORDER BY rowid")) {
        requests.push_back({row.text("UNAME"), row.text("GID"), row.text("SDAY")});
    }
    return requests;
}

} // namespace vemto
