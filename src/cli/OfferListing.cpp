/*
 * Turns command-line text into offer filters, row selections and table rows. The three
 * SelectOffers overloads differ only in their list type; each hands SelectRows a row count and a
 * lookup for the GID, so matching is written once.
 */
#include "cli/OfferListing.h"

#include <algorithm>
#include <functional>
#include <set>

namespace vemto {

namespace {

// The selection among rowCount rows whose identifiers gidOf gives (see OfferSelection).
OfferSelection SelectRows(std::size_t rowCount, const std::function<const std::string&(std::size_t)>& gidOf,
                          const std::vector<std::string>& gids) {
    // Rows A, B, A with gids B, X, A, X give rows 0, 1, 2 and missing X. A GID shown by several
    // rows selects each of them.
    const std::set<std::string> wanted(gids.begin(), gids.end());
    std::set<std::string> found;
    OfferSelection selection;
    for (std::size_t row = 0; row < rowCount; ++row) {
        if (const std::string& gid = gidOf(row); wanted.contains(gid)) {
            selection.rows.push_back(row);
            found.insert(gid);
        }
    }
    // Walking gids rather than the set keeps missing in the order asked for; the find drops
    // repeats.
    for (const std::string& gid : gids) {
        if (!found.contains(gid) &&
            std::find(selection.missing.begin(), selection.missing.end(), gid) == selection.missing.end()) {
            selection.missing.push_back(gid);
        }
    }
    return selection;
}

} // namespace

OfferFilter OfferFilterOf(const ArgumentList& args) {
    OfferFilter filter;
    filter.userName = args.value("--user");
    filter.category = args.value("--category");
    filter.titleContains = args.value("--contains").value_or("");
    filter.titleExcludes = args.value("--excludes").value_or("");
    return filter;
}

OfferSelection SelectOffers(const std::vector<OfferRecord>& list, const std::vector<std::string>& gids) {
    // The lambda's reference return type matters: without it the GID would be returned as a
    // temporary, and the reference SelectRows receives would dangle.
    return SelectRows(
        list.size(), [&](std::size_t row) -> const std::string& { return list[row].gid; }, gids);
}

OfferSelection SelectOffers(const std::vector<OfferRef>& list, const std::vector<std::string>& gids) {
    return SelectRows(
        list.size(), [&](std::size_t row) -> const std::string& { return list[row].gid; }, gids);
}

OfferSelection SelectOffers(const Plan& list, const std::vector<std::string>& gids) {
    return SelectRows(
        list.size(), [&](std::size_t row) -> const std::string& { return list[row].gid; }, gids);
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        // With no comma left, find gives npos, which min clamps to the text's size; otherwise
        // comma + 1 would wrap to 0 and the loop would start over. "a,,b" gives a, skips the empty
        // part at 2, then takes b and ends with start at 5.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) {
            parts.push_back(text.substr(start, comma - start));
        }
        start = comma + 1;
    }
    return parts;
}

namespace {

std::string_view RepostedWord(bool reposted) {
    return reposted ? "已重发" : "未重发";
}

} // namespace

void AddOfferRow(ResultTable& table, const OfferRecord& offer) {
    table.row({offer.gid, offer.gname.view(), offer.sendTime.view(), RepostedWord(offer.reposted),
               offer.gtype.view(), offer.uname.view()});
}

void AddOfferRow(ResultTable& table, const OfferText& offer) {
    table.row({offer.gid, offer.title, offer.plannedTime, RepostedWord(offer.reposted), offer.category,
               offer.userName});
}

} // namespace vemto
