/*
 * Builds the simulator's HTML pages as GBK byte strings. Text is put together in UTF-8 and passes
 * through ToGbk once; the short pages share the Html frame, while ListPage joins pieces that are
 * already converted. That split matters because the deliberate garbage is raw bytes, which may
 * only be added after conversion. The functions keep no state: each page depends on its arguments
 * and the constants here.
 */
#include "Pages.h"

#include "GbkText.h"

#include <algorithm>

namespace fakemarket {

namespace {

const std::string kRejectionText = "你目前进行的操作，需要“登录”后才能继续";
// Serves both as the real notice of a reposted offer and, shifted by one byte, as a decoy in
// garbage rows.
const std::string kRepostedToday = "此信息已重发，需要再次重发请在明天进行";

// Returns UTF-8 although the markup declares gbk, so callers must pass the result through ToGbk.
// The body goes in as it is and needs its own final line break.
std::string Html(const std::string& title, const std::string& body) {
    return "<html>\r\n<head>\r\n  <meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\r\n"
           "  <title>" +
           title + "</title>\r\n</head>\r\n<body>\r\n" + body + "</body>\r\n</html>\r\n";
}

// Bytes that are no GBK text at all, ending on a byte that cannot start a pair with "<".
const std::string kInvalidBytes = "<!-- \xFF\x80\xFE \x81-->\n";

// A lead byte put before text so that text's bytes start on the second byte of a character.
std::string Straddling(const std::string& utf8) {
    // The added 0xB0 pairs with the first byte of the text, so every later pair is shifted by one.
    // A byte search still finds the text, but a reader that decodes characters does not. The last
    // byte is left before "-", which cannot be a second byte in GBK, so the comment still closes.
    return "<!--\xB0" + ToGbk(utf8) + "-->";
}

std::string OfferRow(const Offer& offer, const std::string& host, bool garbage) {
    std::string title = offer.title;
    std::string row = "  <tr class=\"offer\">\n"
                      "    <td class=\"check\"><input type=\"checkbox\" name=\"offerId\" value=\"" +
                      offer.id + "\"></td>\n    <td class=\"title\">\n      <div style=\"float:left\">";
    if (offer.linked) {
        row +=
            "<a href=\"http://" + host + "/offer/" + offer.id +
            ".html\" target=\"_blank\" onMouseDown=\"return aliclick(this,'?tracelog=gl_onweb_title');\">" +
            title + "</a>";
    } else {
        row += title;
    }
    row += "<br />\n";
    // Convert here, before any garbage: Straddling returns GBK bytes, which must not go through
    // ToGbk again.
    std::string gbk = ToGbk(row);
    // A real notice takes precedence, so the decoy only appears in rows of offers that were not
    // reposted today.
    if (offer.repostedToday) {
        gbk += ToGbk("      <span class=\"notice\">" + kRepostedToday + "</span>\n");
    } else if (garbage) {
        gbk += Straddling(kRepostedToday) + "\n";
    }
    gbk += ToGbk("      </div>\n    </td>\n    <td class=\"price\"><font style=\"white-space:nowrap\">");
    if (offer.fixedPrice) {
        gbk += ToGbk("一口价：￥35.00");
    } else {
        // The decoy is the fixed-price label, placed only where the price is negotiable, so a
        // naive byte search would misread the row.
        gbk += ToGbk("价格面议") + (garbage ? Straddling("一口价") : std::string());
    }
    gbk += ToGbk("</font></td>\n    <td align=\"left\" width=\"120\" class=\"list_lb_content\" "
                 "style=\"word-break:break-all;\">" +
                 offer.category + "</td>\n  </tr>\n");
    return gbk;
}

} // namespace

std::string RejectionPage() {
    return ToGbk(Html("会员登录", "<div class=\"login-notice\">\r\n  <p>" + kRejectionText +
                                      "</p>\r\n  <form action=\"/member/signin.htm\" method=\"get\">\r\n"
                                      "    <input type=\"text\" name=\"LoginId\">\r\n"
                                      "    <input type=\"password\" name=\"Password\">\r\n  </form>\r\n"
                                      "</div>\r\n"));
}

std::string WelcomePage(const Account& account) {
    return ToGbk(Html("我的阿里助手", "<div class=\"welcome\">欢迎您，" + account.login + "</div>\r\n"));
}

std::string CountPage(const Account& account) {
    // The number comes from account.published, not from the size of account.offers, which ListPage
    // pages through.
    return ToGbk(
        Html("管理供应信息", "<div class=\"summary\">\r\n  <span>供应信息</span>\r\n  <span>已发布上网(" +
                                 std::to_string(account.published) +
                                 ")</span>\r\n  <span>审核中(0)</span>\r\n</div>\r\n"));
}

std::string ListPage(const Account& account, const ListPageRequest& request) {
    const std::size_t size = static_cast<std::size_t>(std::max(request.pageSize, 1));
    // Page numbers below 1 give the first page. With size 50 and page 3, first is 100; with 120
    // offers, last becomes 120, and a rowLimit of 5 lowers it to 105.
    const std::size_t first = static_cast<std::size_t>(std::max(request.pageNumber - 1, 0)) * size;
    std::size_t last = std::min(account.offers.size(), first + size);
    if (request.rowLimit >= 0) {
        last = std::min(last, first + static_cast<std::size_t>(request.rowLimit));
    }

    std::string page = ToGbk("<html>\n<head>\n  <meta http-equiv=\"Content-Type\" content=\"text/html; "
                             "charset=gbk\">\n  <title>管理供应信息 - 有效信息</title>\n</head>\n<body>\n"
                             "<table class=\"offer-list\">\n");
    // A page past the end has first at or above last, so the table stays empty.
    for (std::size_t i = first; i < last; ++i) {
        if (request.garbage) {
            page += kInvalidBytes;
        }
        page += OfferRow(account.offers[i], request.host, request.garbage);
    }
    page += ToGbk("</table>\n<div class=\"pages\">第" + std::to_string(request.pageNumber) +
                  "页</div>\n</body>\n</html>\n");
    return page;
}

std::string PlainPage(const std::string& text) {
    return ToGbk(Html(text, "<p>" + text + "</p>\r\n"));
}

} // namespace fakemarket
