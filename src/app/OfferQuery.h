#pragma once

#include "store/LocalStore.h"
#include "store/OfferRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// What the offer list's search narrows the stored offers by; an empty text or an unset choice
// does not filter.
struct OfferFilter {
    std::optional<std::string> userName;
    std::optional<std::string> category;
    std::string titleContains; // trimmed of white space at both ends before use
    std::string titleExcludes; // likewise
};

// The offers of tbl_goods that pass filter, in the order they were stored: the offer list's
// search. The title tests match the texts literally: a "%" or "_" in them is no wildcard. Each
// offer keeps its stored planned time (empty when unplanned) and its repost address, and counts
// as reposted unless its GSENDED reads exactly "0". Throws StoreError.
std::vector<OfferRecord> QueryOffers(LocalStore& store, const OfferFilter& filter);

// The offers of one category (of one user when userName is set), in the order they were stored,
// as the category chooser lists them; nothing when none is stored. Throws StoreError.
std::vector<OfferRecord> CategoryOffers(LocalStore& store, const std::string& category,
                                        const std::optional<std::string>& userName);

// text with "\", "%" and "_" escaped by "\", for a LIKE pattern with ESCAPE '\'.
std::string EscapeLikePattern(std::string_view text);

} // namespace vemto
