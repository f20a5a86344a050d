/*
 * Builds the marketplace addresses for signing in and listing offers, and recognises the sign-in
 * address by its path alone, whatever its host or query.
 */
#include "web/MarketplaceEndpoints.h"

#include "model/RepostUrl.h"
#include "model/Settings.h"
#include "web/Gbk.h"

namespace vemto {

std::string SignInUrl(std::string_view userName, std::string_view password) {
    return "http://" + MarketplaceHost() +
           "/member/signin.htm?action=Signin&eventSubmit_doPost=anywhere&Done=&LoginId=" +
           PercentEncode(Utf8ToGbk(userName)) + "&Password=" + PercentEncode(Utf8ToGbk(password));
}

bool IsSignInAddress(std::string_view url) {
    const std::size_t scheme = url.find("://");
    const std::size_t pathStart = scheme == std::string_view::npos ? 0 : url.find('/', scheme + 3);
    if (pathStart == std::string_view::npos) {
        return false;
    }
    // Without "?" or "#" the length is npos less pathStart, which substr cuts to the rest of the
    // address.
    const std::string_view path = url.substr(pathStart, url.find_first_of("?#", pathStart) - pathStart);
    return path == "/member/signin.htm";
}

std::string OfferCountPageUrl() {
    return OfferManagementUrl();
}

std::string OfferListPageUrl(int pageNumber) {
    return "http://" + MarketplaceHost() +
           "/offer/manage.htm?show_type=valid&keywords=&type=&trade_type=&is_query_price=N&page_size=" +
           std::to_string(kOfferPageSize) + "&begin_page=" + std::to_string(pageNumber);
}

} // namespace vemto
