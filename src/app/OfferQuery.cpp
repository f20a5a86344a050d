#include "app/OfferQuery.h"

#include "store/LoadAccountOffers.h"

#include <string_view>

namespace vemto {

namespace {

std::string_view TrimmedText(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

} // namespace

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
    std::string sql = "SELECT GID, GNAME, GTYPE, GSENDTIME, GSENDED, UNAME FROM tbl_goods";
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
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        sql += i == 0 ? " WHERE " : " AND ";
        sql += conditions[i];
    }
    sql += " ORDER BY rowid";
    const QueryResult rows = store.query(sql, params);
    std::vector<OfferRecord> offers;
    offers.reserve(rows.size());
    for (const auto row : rows) {
        offers.push_back(OfferFromRow(row));
    }
    return offers;
}

} // namespace vemto
