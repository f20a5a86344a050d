#pragma once

#include "app/OfferQuery.h"
#include "cli/ArgumentList.h"
#include "schedule/OfferRowList.h"
#include "store/LocalStore.h"
#include "store/OfferRecord.h"

#include <string>
#include <vector>

namespace vemto {

// The options that narrow the offer list, shared by offers, plan, interval and repost.
inline const std::vector<std::string> kOfferFilterOptions = {"--user", "--category", "--contains",
                                                             "--excludes"};

OfferFilter OfferFilterOf(const ArgumentList& args);
bool HasOfferFilter(const ArgumentList& args);

// The list the commands work on: the offers that pass filter, in the order they were stored.
void FillOfferRows(OfferRowList& rows, LocalStore& store, const OfferFilter& filter);

// Selects every row whose GID is one of gids, as rows selected in the window are taken: in list
// order, whatever the order of gids. Returns the gids that no row shows.
std::vector<std::string> SelectOffers(OfferRowList& rows, const std::vector<std::string>& gids);

// "a,b,c" as {"a", "b", "c"} (empty parts dropped).
std::vector<std::string> SplitList(const std::string& text);

// One offer as an output row: GID, title, planned time, "已重发" or "未重发", category, user name.
std::string OfferLine(const OfferRecord& offer);

} // namespace vemto
