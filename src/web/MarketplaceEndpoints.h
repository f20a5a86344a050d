#pragma once

#include <string>
#include <string_view>

namespace vemto {

// Offers listed on one page of the valid-offer list.
inline constexpr int kOfferPageSize = 500;

// The sign-in address. The name and password (UTF-8) go into the query as percent-encoded
// GBK bytes, so "&", "#" or "%" in them cannot change the address. The result is a secret.
std::string SignInUrl(std::string_view userName, std::string_view password);

// Whether an address (absolute, as a redirect is resolved) is the marketplace's sign-in page:
// where the marketplace sends a request whose session has expired.
bool IsSignInAddress(std::string_view url);

// The offer-management start page, which states the published offer count.
std::string OfferCountPageUrl();

// Page pageNumber (from 1) of the valid-offer list, kOfferPageSize offers a page.
std::string OfferListPageUrl(int pageNumber);

} // namespace vemto
