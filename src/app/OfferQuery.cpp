/*
 * Reads offers from tbl_goods for the search and for the category chooser. QueryOffers collects
 * conditions and their parameters side by side and joins them into one statement, while
 * CategoryOffers counts the rows first and then reads that many. Filter values are bound as
 * parameters, so only fixed text becomes part of the SQL.
 */
#include "app/OfferQuery.h"

#include "store/LoadAccountOffers.h"

#include <string_view>

namespace vemto {

namespace {

constexpr const char* kOfferColumns = "SELECT GID, GNAME, GTYPE, GSENDTIME, GSENDED, UNAME FROM tbl_goods";

std::string_view TrimmedText(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // For "  ab " the first kept position is 2 and the last 3, so two characters remain.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

} // namespace

// "5%_a" becomes "5\%\_a"; the backslash is escaped as well, or one typed by the user would escape
// the character after it.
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

std::vector<OfferRecord> QueryOffers(LocalStore& store, const OfferFilter& filter) {
    std::string sql = kOfferColumns;
    std::vector<std::string> conditions;
    SqlParams params;
    if (const auto contains = TrimmedText(filter.titleContains); !contains.empty()) {
        conditions.emplace_back("GNAME LIKE ? ESCAPE '\\'");
        params.emplace_back("%" + EscapeLikePattern(contains) + "%");
    }
    if (const auto excludes = TrimmedText(filter.titleExcludes); !excludes.empty()) {
        // A title that is NULL is no title that contains the text.
        conditions.emplace_back("IFNULL(GNAME, '') NOT LIKE ? ESCAPE '\\'");
        params.emplace_back("%" + EscapeLikePattern(excludes) + "%");
    }
    if (filter.userName) {
        conditions.emplace_back("UNAME = ?");
        params.emplace_back(*filter.userName);
    }
    if (filter.category) {
        conditions.emplace_back("GTYPE = ?");
        params.emplace_back(*filter.category);
    }
    // The placeholders are bound by position, so params must grow in the same order as conditions.
    // Without any condition no WHERE is written and the whole table is read.
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        sql += i == 0 ? " WHERE " : " AND ";
        sql += conditions[i];
    }
    sql += " ORDER BY rowid";
    const QueryResult rows = store.query(sql, params);
    std::vector<OfferRecord> offers;
    offers.reserve(rows.size());
    for (const auto row : rows) {
        OfferRecord offer = OfferFromRow(row);
        // Replaces the mark that OfferFromRow set; CategoryOffers leaves that one as it is.
        offer.reposted = row.text("GSENDED") != "0";
        offers.push_back(std::move(offer));
    }
    return offers;
}

std::vector<OfferRecord> CategoryOffers(LocalStore& store, const std::string& category,
                                        const std::optional<std::string>& userName) {
    const std::string where = userName ? " WHERE GTYPE = ? AND UNAME = ?" : " WHERE GTYPE = ?";
    SqlParams params{category};
    if (userName) {
        params.emplace_back(*userName);
    }
    const QueryResult counted = store.query("SELECT COUNT(*) AS n FROM tbl_goods" + where, params);
    const std::int64_t count = counted.empty() ? 0 : counted[0].integer("n");
    if (count <= 0) {
        return {};
    }
    // The LIMIT placeholder stands last in the statement, so its value follows the category and
    // the user.
    params.emplace_back(count);
    const QueryResult rows =
        store.query(std::string(kOfferColumns) + where + " ORDER BY rowid LIMIT ?", params);
    std::vector<OfferRecord> offers;
    offers.reserve(rows.size());
    for (const auto row : rows) {
        offers.push_back(OfferFromRow(row));
    }
    return offers;
}

} // namespace vemto
