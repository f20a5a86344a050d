#include "cli/OfferListing.h"

#include <algorithm>
#include <functional>
#include <set>

namespace vemto {

namespace {

// The selection among rowCount rows whose identifiers gidOf gives (see OfferSelection).
OfferSelection SelectRows(std::size_t rowCount, const std::function<const std::string&(std::size_t)>& gidOf,
                          const std::vector<std::string>& gids) {
    const std::set<std::string> wanted(gids.begin(), gids.end());
    std::set<std::string> found;
    OfferSelection selection;
    for (std::size_t row = 0; row < rowCount; ++row) {
        if (const std::string& gid = gidOf(row); wanted.contains(gid)) {
            selection.rows.push_back(row);
            found.insert(gid);
        }
    }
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
    return SelectRows(
        list.size(), [&](std::size_t row) -> const std::string& { return list[row].gid; }, gids);
}

OfferSelection SelectOffers(const std::vector<OfferRef>& list, const std::vector<std::string>& gids) {
    return SelectRows(
        list.size(), [&](std::size_t row) -> const std::string& { return list[row].gid; }, gids);
}

std::vector<OfferRef> RefsOfRows(std::vector<OfferRef> list, const std::vector<std::size_t>& rows) {
    std::vector<OfferRef> refs;
    refs.reserve(rows.size());
    for (std::size_t row : rows) {
        refs.push_back(std::move(list[row]));
    }
    return refs;
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) {
            parts.push_back(text.substr(start, comma - start));
        }
        start = comma + 1;
    }
    return parts;
}

std::vector<std::string> OfferFields(const OfferRecord& offer) {
    return {offer.gid,         offer.gname.str(), offer.sendTime.str(), offer.reposted ? "已重发" : "未重发",
            offer.gtype.str(), offer.uname.str()};
}

} // namespace vemto
