#include "web/MarketplaceEndpoints.h"

#include "store/RepostUrl.h"
#include "store/Settings.h"
#include "web/Gbk.h"

namespace vemto {

std::string SignInUrl(std::string_view userName, std::string_view password) {
    return "http://" + MarketplaceHost() +
           "/member/signin.htm?action=Signin&eventSubmit_doPost=anywhere&Done=&LoginId=" +
           PercentEncode(Utf8ToGbk(userName)) + "&Password=" + PercentEncode(Utf8ToGbk(password));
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
