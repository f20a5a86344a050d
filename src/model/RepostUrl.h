#pragma once

#include <string>
#include <string_view>

namespace vemto {

// The word that marks a fixed-price offer in its title.
inline constexpr std::string_view kFixedPriceWord = "一口价";

// True when the title contains the fixed-price word anywhere.
bool IsFixedPriceTitle(std::string_view title);

// The address that reposts offer gid: the fixed-price form when fixedPrice is set,
// otherwise the direct form. The identifier is percent-encoded (digits pass unchanged).
std::string BuildRepostUrl(std::string_view gid, bool fixedPrice);

// The marketplace's offer-management page, the page a repost returns to.
std::string OfferManagementUrl();

// Percent-encodes every byte except the unreserved characters A-Z a-z 0-9 - . _ ~
std::string PercentEncode(std::string_view bytes);

} // namespace vemto
