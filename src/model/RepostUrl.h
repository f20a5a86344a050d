#pragma once

#include <string>
#include <string_view>

namespace vemto {

// The word that a fixed-price offer's price cell shows on the offer list page.
inline constexpr std::string_view kFixedPriceWord = "一口价";
// What the download adds to the title of a fixed-price offer: the stored title keeps the form
// the offer is reposted with.
inline constexpr std::string_view kFixedPriceSuffix = "  一口价";

// True when the title ends in the download's fixed-price suffix. The word elsewhere in a title is
// the seller's own ("玻璃杯 一口价 特价") and says nothing about the form.
bool HasFixedPriceSuffix(std::string_view title);

// The address that reposts offer gid: the fixed-price form when fixedPrice is set,
// otherwise the direct form. The identifier is percent-encoded (digits pass unchanged).
std::string BuildRepostUrl(std::string_view gid, bool fixedPrice);

// The marketplace's offer-management page, the page a repost returns to.
std::string OfferManagementUrl();

// Percent-encodes every byte except the unreserved characters A-Z a-z 0-9 - . _ ~
std::string PercentEncode(std::string_view bytes);

} // namespace vemto
