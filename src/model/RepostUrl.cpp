/*
 * Builds the marketplace addresses for reposting and managing offers, on the host that Settings
 * gives at the time of the call. The identifier goes through PercentEncode, while the return
 * address is written out already encoded.
 */
#include "model/RepostUrl.h"

#include "model/Settings.h"

namespace vemto {

bool HasFixedPriceSuffix(std::string_view title) {
    return title.ends_with(kFixedPriceSuffix);
}

std::string OfferManagementUrl() {
    return "http://" + MarketplaceHost() + "/offer/manage.htm?tracelog=myali_menu_manageoffer";
}

std::string BuildRepostUrl(std::string_view gid, bool fixedPrice) {
    // Read once, so that the request and its return address name the same host.
    const std::string host = MarketplaceHost();
    // Encoded because it travels as one query value: a bare "?" or "=" in it would mix with the
    // outer address.
    const std::string doneAddress =
        "http%3A%2F%2F" + host + "%2Foffer%2Fmanage.htm%3Ftracelog%3Dmyali_menu_manageoffer";
    const std::string id = PercentEncode(gid);
    if (fixedPrice) {
        return "http://" + host + "/offer/deal_my_offer.htm?type=repost&offer_id=" + id +
               "&done_url=" + doneAddress;
    }
    return "http://" + host + "/offer/deal_my_offer.htm?offerId=" + id +
           "&type=repost&actionFlag=repostDirectly&edit=&tracelog=decide_2_repost_directly&doneUrl=" +
           doneAddress;
}

std::string PercentEncode(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    // unsigned char keeps bytes from 0x80 up positive, so the shift gives a valid index: 0xE4
    // becomes "%E4".
    for (unsigned char c : bytes) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

} // namespace vemto
