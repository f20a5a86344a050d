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

bool HasOfferFilter(const ArgumentList& args) {
    return std::any_of(kOfferFilterOptions.begin(), kOfferFilterOptions.end(),
                       [&](const std::string& option) { return args.value(option).has_value(); });
}

void FillOfferRows(OfferRowList& rows, LocalStore& store, const OfferFilter& filter) {
    const std::vector<OfferRecord> offers = QueryOffers(store, filter);
    rows.fill(offers, offers.size());
}

std::vector<std::string> SelectOffers(OfferRowList& rows, const std::vector<std::string>& gids) {
    std::set<std::string> wanted(gids.begin(), gids.end());
    std::set<std::string> found;
    for (std::size_t row = 0; row < rows.rowCount(); ++row) {
        if (wanted.contains(rows.offerId(row))) {
            rows.select(row);
            found.insert(rows.offerId(row));
        }
    }
    std::vector<std::string> missing;
    for (const std::string& gid : gids) {
        if (!found.contains(gid) && std::find(missing.begin(), missing.end(), gid) == missing.end()) {
            missing.push_back(gid);
        }
    }
    return missing;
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

std::string OfferLine(const OfferRecord& offer) {
    return OutputField(offer.gid) + "\t" + OutputField(offer.gname) + "\t" + OutputField(offer.sendTime) +
           "\t" + (offer.reposted ? "已重发" : "未重发") + "\t" + OutputField(offer.gtype) + "\t" +
           OutputField(offer.uname);
}

} // namespace vemto
