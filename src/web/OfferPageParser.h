#pragma once

#include "model/OfferRecord.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace vemto {

// Reads the published offer count from the offer-management start page (GBK page text):
// the digits after "已发布上网(" up to ")". -1 when the marker or the ")" is missing;
// a count without digits reads as 0.
int ReadPublishedCount(std::string_view countPage);

// Reads the offers of one valid-offer list page (GBK page text as PageFetcher delivers it)
// into offers, record running first, never at or beyond limit; offers grows as needed. Each
// offer gets its identifier, title (with "  一口价" added when its price cell shows the word),
// category and reposted-today flag as UTF-8, its repost address in the form its price cell
// decides, and userName. Reading stops quietly at the first offer with a marker missing.
// Returns the running number after the last complete offer. everySecondOffer is called at
// the start of each offer's turn whose running number is even.
std::size_t ParseOfferPage(std::vector<OfferRecord>& offers, std::string_view page, std::string_view userName,
                           std::size_t limit, std::size_t running,
                           const std::function<void()>& everySecondOffer = {});

} // namespace vemto
