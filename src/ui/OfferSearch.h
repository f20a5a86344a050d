#pragma once

#include "store/LocalStore.h"
#include "store/OfferRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace vemto {

// What "搜索" of the offer list looks for; an empty text or an unset choice does not filter.
struct OfferSearchFilter {
    std::string titleContains;
    std::string titleExcludes;
    std::optional<std::string> userName;
    std::optional<std::string> category;
};

// The offers of tbl_goods that pass the filter, in the store's order. The title tests match the
// typed texts literally ("%" and "_" are no wildcards). Each offer keeps its stored planned time
// as it is (empty included) and counts as reposted unless GSENDED reads exactly "0". Throws
// StoreError.
std::vector<OfferRecord> SearchOffers(LocalStore& store, const OfferSearchFilter& filter);

// The offers of one category (of one user when userName is set), in the store's order, for the
// category chooser: nothing when none is stored. Throws StoreError.
std::vector<OfferRecord> CategoryOffers(LocalStore& store, const std::string& category,
                                        const std::optional<std::string>& userName);

// text with "\", "%" and "_" escaped by "\" for a LIKE pattern with ESCAPE '\'.
std::string EscapeLikePattern(const std::string& text);

} // namespace vemto
