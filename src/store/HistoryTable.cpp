/*
 * Writes repost outcomes as rows of tbl_history and reads them back by local date. Dates are not
 * parsed: DayStart and DayEnd turn a date into two texts and the queries compare HTIME with them
 * as text, which works because stored times run from year to second with fixed widths. Whole
 * entries come back through select(), while the offer lists run their own DISTINCT queries.
 * Nothing is kept between calls, so an answer reflects the store at that moment.
 */
#include "store/HistoryTable.h"

#include <algorithm>

namespace vemto {

namespace {

// Shared by add() and select(). The eight values in add() must follow this order, whereas select()
// picks its cells by name.
constexpr const char* kColumns = "HTIME, UNAME, GID, GNAME, GSENDTIME, HRESULT, HLATE, HDETAIL";

// Every row of a date sorts between these two texts.
std::string DayStart(std::string_view date) {
    return std::string(date) + " 00:00:00";
}
// " 99" sorts after " 23:59:59" because '9' is greater than '2', and still before the next date,
// whose date part is already greater.
std::string DayEnd(std::string_view date) {
    return std::string(date) + " 99";
}

// LocalStore::query turns NULL back into an empty text, so an entry with an empty title or detail
// reads back as it was added.
SqlValue TextOrNull(const std::string& text) {
    return text.empty() ? SqlValue(nullptr) : SqlValue(text);
}

} // namespace

void HistoryTable::add(const HistoryEntry& entry) {
    store_.execute(std::string("INSERT INTO tbl_history (") + kColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   {entry.time, entry.userName, entry.gid, TextOrNull(entry.title),
                    TextOrNull(entry.plannedTime), OutcomeWord(entry.outcome), entry.secondsLate,
                    TextOrNull(entry.detail)});
}

// The where text becomes part of the SQL as it stands, so it must be fixed text with a ? for each
// value in params. A result word that OutcomeFromWord does not know is read as Failed, so the row
// is kept.
std::vector<HistoryEntry> HistoryTable::select(std::string_view where, const SqlParams& params) {
    std::vector<HistoryEntry> entries;
    const QueryResult rows =
        store_.query(std::string("SELECT ") + kColumns + " FROM tbl_history " + std::string(where), params);
    entries.reserve(rows.size());
    for (const auto row : rows) {
        entries.push_back({row.text("HTIME"), row.text("UNAME"), row.text("GID"), row.text("GNAME"),
                           row.text("GSENDTIME"),
                           OutcomeFromWord(row.text("HRESULT")).value_or(RepostOutcome::Failed),
                           row.integer("HLATE"), row.text("HDETAIL")});
    }
    return entries;
}

std::vector<HistoryEntry> HistoryTable::day(std::string_view date, std::optional<std::string_view> userName) {
    if (userName) {
        // Several rows can carry the same second; rowid then settles their order.
        return select("WHERE HTIME BETWEEN ? AND ? AND UNAME = ? ORDER BY HTIME, rowid",
                      {DayStart(date), DayEnd(date), *userName});
    }
    return select("WHERE HTIME BETWEEN ? AND ? ORDER BY HTIME, rowid", {DayStart(date), DayEnd(date)});
}

std::vector<std::pair<std::string, std::string>> HistoryTable::failedOffers(std::string_view date) {
    return offersWithResult(date, OutcomeWord(RepostOutcome::Failed));
}

std::vector<std::pair<std::string, std::string>> HistoryTable::repostedOffers(std::string_view date) {
    return offersWithResult(date, OutcomeWord(RepostOutcome::Reposted));
}

bool HistoryTable::refreshedOn(std::string_view date) {
    return !store_
                .query(
                    "SELECT 1 AS found FROM tbl_history WHERE HTIME BETWEEN ? AND ? AND HRESULT = ? LIMIT 1",
                    {DayStart(date), DayEnd(date), OutcomeWord(RepostOutcome::Refreshed)})
                .empty();
}

std::vector<std::pair<std::string, std::string>> HistoryTable::offersWithResult(std::string_view date,
                                                                                std::string_view result) {
    std::vector<std::pair<std::string, std::string>> offers;
    for (const auto row : store_.query("SELECT DISTINCT UNAME, GID FROM tbl_history "
                                       "WHERE HTIME BETWEEN ? AND ? AND HRESULT = ?",
                                       {DayStart(date), DayEnd(date), result})) {
        offers.emplace_back(row.text("UNAME"), row.text("GID"));
    }
    return offers;
}

std::vector<std::string> HistoryTable::skippedByPerson(std::string_view date, std::string_view userName) {
    std::vector<std::string> gids;
    // Skipped alone is not enough: the detail must also equal kSkippedTodayDetail, so rows skipped
    // with another detail are left out.
    for (const auto row :
         store_.query("SELECT DISTINCT GID FROM tbl_history "
                      "WHERE HTIME BETWEEN ? AND ? AND UNAME = ? AND HRESULT = ? AND HDETAIL = ?",
                      {DayStart(date), DayEnd(date), userName, OutcomeWord(RepostOutcome::Skipped),
                       kSkippedTodayDetail})) {
        gids.push_back(row.text("GID"));
    }
    return gids;
}

std::vector<std::string> HistoryTable::offersWithRows(std::string_view date, std::string_view userName) {
    std::vector<std::string> gids;
    for (const auto row :
         store_.query("SELECT DISTINCT GID FROM tbl_history WHERE HTIME BETWEEN ? AND ? AND UNAME = ?",
                      {DayStart(date), DayEnd(date), userName})) {
        gids.push_back(row.text("GID"));
    }
    return gids;
}

std::vector<HistoryEntry> HistoryTable::failuresSince(std::string_view date, std::string_view since,
                                                      int limit) {
    // Both texts have the same format, so the greater one is the later. A since on an earlier date
    // gives way to the day's start; one on a later date lies beyond DayEnd and finds no rows.
    const std::string from = std::max(DayStart(date), std::string(since));
    return select(
        "WHERE HTIME BETWEEN ? AND ? AND HRESULT = 'failed' ORDER BY HTIME DESC, rowid DESC LIMIT ?",
        {from, DayEnd(date), limit});
}

std::optional<HistoryEntry> HistoryTable::lastFailure(std::string_view date) {
    auto entries =
        select("WHERE HTIME BETWEEN ? AND ? AND HRESULT = 'failed' ORDER BY HTIME DESC, rowid DESC "
               "LIMIT 1",
               {DayStart(date), DayEnd(date)});
    if (entries.empty()) {
        return std::nullopt;
    }
    return std::move(entries.front());
}

int HistoryTable::removeBefore(std::string_view date) {
    // The comparison is strict, so a row at exactly 00:00:00 of date stays.
    return store_.execute("DELETE FROM tbl_history WHERE HTIME < ?", {DayStart(date)});
}

} // namespace vemto
