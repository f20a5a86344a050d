#pragma once

#include "cli/ArgumentList.h"
#include "cli/ResultTable.h"
#include "model/OfferFilter.h"
#include "model/OfferRecord.h"
#include "model/PlannedTime.h"
#include "schedule/SchedulePlan.h"
#include "store/OfferRows.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vemto {

// The options that narrow the offer list, shared by offers, plan, interval and repost.
inline const std::vector<std::string> kOfferFilterOptions = {"--user", "--category", "--contains",
                                                             "--excludes"};

OfferFilter OfferFilterOf(const ArgumentList& args);

// The rows of the list whose GID is one of gids, as rows selected in the window are taken: in
// list order, whatever the order of gids; and the gids that no row shows.
struct OfferSelection {
    std::vector<std::size_t> rows;
    std::vector<std::string> missing;
};
OfferSelection SelectOffers(const std::vector<OfferRecord>& list, const std::vector<std::string>& gids);
OfferSelection SelectOffers(const std::vector<OfferRef>& list, const std::vector<std::string>& gids);
OfferSelection SelectOffers(const Plan& list, const std::vector<std::string>& gids);

// "a,b,c" as {"a", "b", "c"} (empty parts dropped).
std::vector<std::string> SplitList(const std::string& text);

// The rows of list (rows ascending), in list order: the rows of a plan's scope kept with their offers.
template <typename Item>
std::vector<Item> KeepRows(std::vector<Item> list, const std::vector<std::size_t>& rows) {
    std::vector<Item> kept;
    kept.reserve(rows.size());
    for (std::size_t row : rows) {
        kept.push_back(std::move(list[row]));
    }
    return kept;
}

// One offer as an output row of table: GID, title, planned time, "已重发" or "未重发", category,
// user name.
void AddOfferRow(ResultTable& table, const OfferRecord& offer);
void AddOfferRow(ResultTable& table, const OfferText& offer);
// The names of those fields, for the header of a CSV.
inline const std::vector<std::string> kOfferColumns = {"GID",      "title",    "planned",
                                                       "reposted", "category", "user"};

} // namespace vemto
