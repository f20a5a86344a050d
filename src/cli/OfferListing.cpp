#include "cli/OfferListing.h"

#include "cli/OutputField.h"

#include <algorithm>
#include <set>

namespace vemto {

OfferFilter OfferFilterOf(const ArgumentList& args) {
    OfferFilter filter;
    filter.userName = args.value("--user");
    filter.category = args.value("--category");
    filter.titleContains = args.value("--contains").value_or("");
    filter.titleExcludes = args.value("--excludes").value_or("");
    return filter;
}

OfferSelection SelectOffers(const std::vector<OfferRecord>& list, const std::vector<std::string>& gids) {
    const std::set<std::string> wanted(gids.begin(), gids.end());
    std::set<std::string> found;
    OfferSelection selection;
    for (std::size_t row = 0; row < list.size(); ++row) {
        if (wanted.contains(list[row].gid)) {
            selection.rows.push_back(row);
            found.insert(list[row].gid);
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

std::vector<OfferRef> OfferRefs(const std::vector<OfferRecord>& list, const std::vector<std::size_t>& rows) {
    std::vector<OfferRef> refs;
    refs.reserve(rows.size());
    for (std::size_t row : rows) {
        refs.push_back({list[row].gid, list[row].uname});
    }
    return refs;
}

void ShowPlannedTimes(std::vector<OfferRecord>& list, const Plan& plan) {
    const PlanIndex index(plan);
    for (OfferRecord& offer : list) {
        if (const std::string* time = index.find(offer.uname, offer.gid)) {
            offer.sendTime = *time;
        }
    }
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
    return {offer.gid,   offer.gname, offer.sendTime, offer.reposted ? "已重发" : "未重发",
            offer.gtype, offer.uname};
}

std::string OfferLine(const OfferRecord& offer) {
    std::string line;
    const std::vector<std::string> fields = OfferFields(offer);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        line += (i > 0 ? "\t" : "") + OutputField(fields[i]);
    }
    return line;
}

} // namespace vemto
