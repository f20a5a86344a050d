/*
 * Reads and writes the offer rows of tbl_goods through store_, turning them into records, borrowed
 * texts or row positions. The filtered reads share one WHERE builder, and most reads go in rowid
 * order. Planned times are written in one of three ways: offer by offer, by one scan of the table,
 * or by rowid when a listing's rows are still current. A listing carries the data version read
 * before it; later calls compare that version with the store's and go back to matching by account
 * and identifier when the two differ.
 */
#include "store/OfferTable.h"

#include "model/RepostUrl.h"
#include "model/TextPool.h"

#include <unordered_map>
#include <unordered_set>

namespace vemto {

namespace {

// The columns of an offer, in the order OfferFromRow reads them.
constexpr std::string_view kSelectOffers =
    "SELECT GID, GNAME, GTYPE, GSENDTIME, GSENDED, UNAME FROM tbl_goods";
// Cells are read by position, so this order must follow the SELECT list: GidColumn is 0 and
// UserColumn 5. forEachFoundAmong writes its own column list and relies on the same first six
// places.
enum OfferColumn { GidColumn, TitleColumn, CategoryColumn, TimeColumn, RepostedColumn, UserColumn };

// names keeps the categories and account names read so far, each once.
OfferRecord OfferFromRow(const RowCells& row, TextPool& names) {
    OfferRecord offer;
    offer.gid = row.text(GidColumn);
    offer.gname = row.text(TitleColumn);
    // The price kind has no column in the SELECT; it follows from the title's ending, so gname has
    // to be read first.
    offer.fixedPrice = HasFixedPriceSuffix(offer.gname);
    offer.gtype = names.text(row.text(CategoryColumn));
    offer.sendTime = row.text(TimeColumn);
    offer.reposted = row.integer(RepostedColumn) != 0;
    offer.uname = names.text(row.text(UserColumn));
    return offer;
}

// The row's fields into offer, reusing its texts' storage from row to row.
void ReadOfferText(const RowCells& row, OfferText& offer) {
    offer.gid = row.text(GidColumn);
    offer.title = row.text(TitleColumn);
    offer.plannedTime = row.text(TimeColumn);
    offer.reposted = row.integer(RepostedColumn) != 0;
    offer.category = row.text(CategoryColumn);
    offer.userName = row.text(UserColumn);
}

} // namespace

// Makes text match literally in a LIKE pattern that declares ESCAPE '\': "50%_a" becomes
// "50\%\_a". The backslash is escaped as well, or one at the end of the text would take away the
// meaning of the "%" that FoundWhere appends.
std::string EscapeLikePattern(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

// Swaps the account's rows for offers while carrying over what only the store knows: planned times
// and repost marks, matched by identifier. Reading, deleting and inserting share one transaction,
// so a failure between them doesn't lose the old rows. An identifier no longer in offers loses its
// time and mark with its row.
void OfferTable::replaceAccountOffers(std::string_view userName, std::vector<OfferRecord>& offers) {
    std::unordered_map<std::string, std::string> plannedTimes;
    std::unordered_set<std::string> repostedToday;
    store_.transaction([&] {
        // Must run before the DELETE, which removes the only copy of these values. Rows with
        // neither a time nor a mark have nothing to carry and are not read.
        for (const auto row :
             store_.query("SELECT GID, GSENDTIME, GSENDED FROM tbl_goods WHERE UNAME = ? AND "
                          "(GSENDTIME IS NOT NULL OR GSENDED <> 0)",
                          {userName})) {
            if (!row.text("GSENDTIME").empty()) {
                plannedTimes.emplace(row.text("GID"), row.text("GSENDTIME"));
            }
            if (row.integer("GSENDED") != 0) {
                repostedToday.insert(row.text("GID"));
            }
        }
        // A repost of today stays marked though the list may not show it yet: it is not sent twice.
        for (OfferRecord& offer : offers) {
            offer.reposted = offer.reposted || repostedToday.contains(offer.gid);
        }
        store_.execute("DELETE FROM tbl_goods WHERE UNAME = ?", {userName});
        for (const OfferRecord& offer : offers) {
            // An offer without a kept time is stored as NULL, which the IS NOT NULL conditions of
            // this table's queries take as not planned. The row's account is the userName
            // argument, whatever the record's own uname says.
            const auto planned = plannedTimes.find(offer.gid);
            store_.execute("INSERT INTO tbl_goods (GID, GNAME, GTYPE, GSENDTIME, GSENDED, UNAME) VALUES (?, "
                           "?, ?, ?, ?, ?)",
                           {offer.gid, offer.gname.view(), offer.gtype.view(),
                            planned == plannedTimes.end() ? SqlValue() : SqlValue(planned->second),
                            offer.reposted ? 1 : 0, userName});
        }
    });
    // Done once the transaction has returned, so a StoreError leaves each sendTime as the caller
    // passed it. On success the records hold the stored times, and a time they came with is
    // dropped.
    for (OfferRecord& offer : offers) {
        const auto planned = plannedTimes.find(offer.gid);
        offer.sendTime = planned == plannedTimes.end() ? std::string() : planned->second;
    }
}

void OfferTable::deleteAccountOffers(std::string_view userName) {
    store_.execute("DELETE FROM tbl_goods WHERE UNAME = ?", {userName});
}

// Chooses between one UPDATE per planned offer and a pass over the whole table. The scan is taken
// when the plan has at least kPlanScannedFrom offers and covers half the table or more: given the
// first, 600 planned offers of 1200 stored are scanned, 600 of 1201 are updated singly. The size
// test comes first, so a small plan doesn't pay for counting the table.
void OfferTable::setPlannedTimes(const PlanIndex& planned) {
    const Plan& plan = planned.plan();
    if (plan.size() >= kPlanScannedFrom && plan.size() * 2 >= storedOfferCount()) {
        setPlannedTimesByScan(planned);
        return;
    }
    store_.transaction([&] {
        store_.executeEach("UPDATE tbl_goods SET GSENDTIME = ? WHERE GID = ? AND UNAME = ?", plan.size(),
                           [&](std::size_t row, RowParameters& parameters) {
                               const PlannedTime& planned = plan[row];
                               parameters.text(1, planned.time);
                               parameters.text(2, planned.gid);
                               parameters.text(3, planned.userName);
                           });
    });
}

std::size_t OfferTable::storedOfferCount() {
    // An aggregate without GROUP BY yields one row even for an empty table, so index 0 exists.
    return static_cast<std::size_t>(store_.query("SELECT count(*) AS n FROM tbl_goods")[0].integer("n"));
}

void OfferTable::setPlannedTimesByScan(const PlanIndex& planned) {
    // One pass over the table, each row's time looked up here: no index seek per offer.
    store_.transaction([&] {
        // The function answers NULL for an offer outside the plan, and the WHERE clause leaves
        // such rows with the time they had. Without that condition they would be set to NULL.
        store_.executeWithFunction("UPDATE tbl_goods SET GSENDTIME = vemto_planned_time(GID, UNAME) "
                                   "WHERE vemto_planned_time(GID, UNAME) IS NOT NULL",
                                   "vemto_planned_time", 2,
                                   [&](const FunctionArguments& offer) -> std::optional<std::string_view> {
                                       // The SQL passes GID and then UNAME, while find takes the
                                       // user name first, hence the swapped indexes.
                                       const std::string* time = planned.find(offer.text(1), offer.text(0));
                                       return time ? std::optional<std::string_view>(*time) : std::nullopt;
                                   });
    });
}

// SQLite changes this number when another connection commits to the database; this connection's
// own commits leave it as it is. Values are therefore comparable only when read through the same
// connection.
std::int64_t OfferTable::dataVersion() {
    return store_.query("PRAGMA data_version")[0].integer("data_version");
}

void OfferTable::setPlannedTimesOfRows(const Plan& plan, const StoredRows& stored) {
    const std::span<const StoredTime> rows = stored.rows;
    if (rows.size() != plan.size()) {
        throw StoreError("a plan and its rows differ in length");
    }
    // Has to equal the number of rows the binding step below finds to write: that step searches
    // forward without a bounds check and relies on this count to end in time.
    std::size_t changes = 0;
    for (std::size_t k = 0; k < plan.size(); ++k) {
        changes += rows[k].holds(plan[k].time) ? 0 : 1;
    }
    // The changed rows in rowid order: each page of the table is visited once.
    std::size_t k = 0;
    store_.transaction([&] {
        // Compared before the count of changes is trusted: with another version, even a plan that
        // seems to change nothing may have to be written. The fallback finds its rows by
        // identifier and account, and opens its transaction inside this one.
        if (dataVersion() != stored.version) { // the rows may hold other offers and times by now
            setPlannedTimes(PlanIndex(plan));
            return;
        }
        if (changes == 0) {
            return;
        }
        store_.executeEach("UPDATE tbl_goods SET GSENDTIME = ? WHERE rowid = ?", changes,
                           [&](std::size_t, RowParameters& parameters) {
                               // Skips rows that already hold their time; k lives outside the
                               // callback so each call resumes after the last row written. With
                               // rows holding 10:00:00, 10:05:00 and none, and a plan of 10:00:00,
                               // 10:06:00 and 10:10:00, changes is 2: the first call skips row 0
                               // and binds row 1, the second binds row 2.
                               while (rows[k].holds(plan[k].time)) {
                                   ++k;
                               }
                               parameters.text(1, plan[k].time);
                               parameters.integer(2, rows[k].rowid);
                               ++k;
                           });
    });
}

// Identifier and account are matched together, so a row of another account with the same
// identifier keeps its own mark.
int OfferTable::markReposted(std::string_view gid, std::string_view userName) {
    return store_.execute("UPDATE tbl_goods SET GSENDED = 1 WHERE GID = ? AND UNAME = ?", {gid, userName});
}

bool OfferTable::isMarkedReposted(std::string_view gid, std::string_view userName) {
    return !store_
                .query("SELECT 1 FROM tbl_goods WHERE GID = ? AND UNAME = ? AND GSENDED != 0 LIMIT 1",
                       {gid, userName})
                .empty();
}

// Covers the rows of every account, loaded in memory or not.
void OfferTable::clearRepostedMarks() {
    store_.execute("UPDATE tbl_goods SET GSENDED = 0");
}

// Runs two statements with the same params: a count, then the rows. The order text is left out of
// the count, so it must not hold a placeholder of its own. Both where and order need their leading
// space, as they are appended directly to the SQL.
std::vector<OfferRecord> OfferTable::select(std::string_view where, std::string_view order,
                                            const SqlParams& params) {
    // Room for the rows first: a vector grown by doubling keeps up to half again its records'
    // memory unused, for as long as an account stays loaded.
    std::vector<OfferRecord> offers;
    offers.reserve(static_cast<std::size_t>(
        store_.query("SELECT count(*) AS n FROM tbl_goods" + std::string(where), params)[0].integer("n")));
    forEachSelected(std::string(where) + std::string(order), params,
                    [&](OfferRecord&& offer) { offers.push_back(std::move(offer)); });
    return offers;
}

void OfferTable::forEachSelected(std::string_view where, const SqlParams& params,
                                 const std::function<void(OfferRecord&&)>& each) {
    // One pool serves the whole statement, so a category or account name repeated over many rows
    // is looked up among those already read.
    TextPool names;
    store_.forEachRow(std::string(kSelectOffers) + std::string(where), params,
                      [&](const RowCells& row) { each(OfferFromRow(row, names)); });
}

std::vector<OfferRecord> OfferTable::accountOffers(std::string_view userName) {
    return select(" WHERE UNAME = ?", " ORDER BY rowid", {userName});
}

// Times are text in the form HH:MM:SS, whose alphabetical order is also their order in the day:
// "09:30:00" comes before "10:00:00".
std::vector<OfferRecord> OfferTable::plannedOffers(std::string_view userName) {
    return select(" WHERE UNAME = ? AND GSENDTIME IS NOT NULL", " ORDER BY GSENDTIME", {userName});
}

// The names come from the offers themselves, so an account without offers has none. Their order is
// not fixed, as the query asks for none.
std::vector<std::string> OfferTable::categories(std::string_view userName) {
    std::vector<std::string> categories;
    for (const auto row : store_.query("SELECT DISTINCT GTYPE FROM tbl_goods WHERE UNAME = ?", {userName})) {
        categories.push_back(row.text("GTYPE"));
    }
    return categories;
}

namespace {

// The WHERE clause (with its leading space; empty for none) of the offers that pass filter, its
// parameters added to params.
std::string FoundWhere(const OfferFilter& filter, SqlParams& params) {
    std::vector<std::string> conditions;
    if (const auto contains = TrimmedTitleText(filter.titleContains); !contains.empty()) {
        conditions.emplace_back("GNAME LIKE ? ESCAPE '\\'");
        params.emplace_back("%" + EscapeLikePattern(contains) + "%");
    }
    if (const auto excludes = TrimmedTitleText(filter.titleExcludes); !excludes.empty()) {
        // A title that is NULL is no title that contains the text.
        conditions.emplace_back("IFNULL(GNAME, '') NOT LIKE ? ESCAPE '\\'");
        params.emplace_back("%" + EscapeLikePattern(excludes) + "%");
    }
    // A name that is set but empty still filters; only an unset one lets every account through.
    // The category below works the same way.
    if (filter.userName) {
        conditions.emplace_back("UNAME = ?");
        params.emplace_back(*filter.userName);
    }
    if (filter.category) {
        conditions.emplace_back("GTYPE = ?");
        params.emplace_back(*filter.category);
    }
    std::string where;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        where += i == 0 ? " WHERE " : " AND ";
        where += conditions[i];
    }
    return where;
}

} // namespace

std::size_t OfferTable::foundCount(const OfferFilter& filter) {
    SqlParams params;
    const std::string where = FoundWhere(filter, params);
    return static_cast<std::size_t>(
        store_.query("SELECT count(*) AS n FROM tbl_goods" + where, params)[0].integer("n"));
}

// Hands the records over one at a time instead of collecting them, so a large result needs no
// vector here.
void OfferTable::forEachFound(const OfferFilter& filter, const std::function<void(OfferRecord&&)>& each) {
    SqlParams params;
    const std::string where = FoundWhere(filter, params);
    forEachSelected(where + " ORDER BY rowid", params, each);
}

void OfferTable::forEachFoundText(const OfferFilter& filter,
                                  const std::function<void(const OfferText&)>& each) {
    SqlParams params;
    const std::string where = FoundWhere(filter, params);
    // One object is refilled for each row, so each must copy whatever it wants to keep.
    OfferText offer;
    store_.forEachRow(std::string(kSelectOffers) + where + " ORDER BY rowid", params,
                      [&](const RowCells& row) {
                          ReadOfferText(row, offer);
                          each(offer);
                      });
}

// Lists the offers with their rowids and returns the version that belongs to them. Together these
// make up a StoredRows, which setPlannedTimesOfRows and forEachFoundAmong accept; the ascending
// rowid order is what the latter's matching depends on.
std::int64_t OfferTable::forEachFoundRow(const OfferFilter& filter,
                                         const std::function<void(const OfferRow&)>& each) {
    const std::int64_t version = dataVersion(); // before: a change meanwhile makes it older
    SqlParams params;
    const std::string where = FoundWhere(filter, params);
    OfferRow offer;
    store_.forEachRow("SELECT rowid, GID, UNAME, GSENDTIME FROM tbl_goods" + where + " ORDER BY rowid",
                      params, [&](const RowCells& row) {
                          offer.rowid = row.integer(0);
                          offer.gid = row.text(1);
                          offer.userName = row.text(2);
                          offer.plannedTime = row.text(3);
                          each(offer);
                      });
    return version;
}

// Hands over the offers that pass filter and also belong to plan. While the version is unchanged,
// membership is decided by rowid, walking the query and stored.rows side by side; otherwise each
// row is looked up in an index of the plan by account and identifier.
void OfferTable::forEachFoundAmong(const OfferFilter& filter, const Plan& plan, const StoredRows& stored,
                                   const std::function<void(const OfferText&)>& each) {
    std::optional<PlanIndex> planned;
    if (dataVersion() != stored.version) { // the rows may hold other offers by now
        planned.emplace(plan);
    }
    SqlParams params;
    const std::string where = FoundWhere(filter, params);
    OfferText offer;
    auto next = stored.rows.begin();
    store_.forEachRow("SELECT GID, GNAME, GTYPE, GSENDTIME, GSENDED, UNAME, rowid FROM tbl_goods" + where +
                          " ORDER BY rowid",
                      params, [&](const RowCells& row) {
                          if (planned) {
                              if (!planned->find(row.text(UserColumn), row.text(GidColumn))) {
                                  return;
                              }
                          } else {
                              // The rowid is the seventh column, just behind the six that
                              // ReadOfferText reads.
                              const std::int64_t rowid = row.integer(UserColumn + 1);
                              // Both sides ascend by rowid, so next never has to go back. With
                              // stored rowids 3, 7, 9 and found rows 2, 7, 8: row 2 is skipped
                              // with next at 3, row 7 moves next to 7 and matches, row 8 moves it
                              // to 9 and is skipped.
                              while (next != stored.rows.end() && next->rowid < rowid) {
                                  ++next;
                              }
                              if (next == stored.rows.end() || next->rowid != rowid) {
                                  return;
                              }
                          }
                          ReadOfferText(row, offer);
                          each(offer);
                      });
}

} // namespace vemto
