/*
 * Feeds hand-built list pages to the offer parser and checks the records it extracts, where it
 * stops on damaged markup, and how the published count is read. The helpers write pages as the
 * parser receives them, without blanks and in GBK, and Replace then damages one chosen marker.
 * ParseOfferPage fills a record list from a running number up to a limit and returns the new
 * running number, so successive pages are read by passing the previous result on. Text is written
 * here in UTF-8 and the records are compared in UTF-8 too.
 */
#include "web/OfferPageParser.h"

#include "model/RepostUrl.h"
#include "web/Gbk.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

// One offer of a list page, in the blank-free markup that the fetcher delivers.
struct PageOffer {
    std::string id;
    std::string title;
    std::string category = "杯子";
    bool fixedPrice = false;
    bool reposted = false;
    bool linked = true;
};

// Puts the parts in the order in which the parser looks for them: identifier, title, notice,
// price, category. Tags run together, as in trclass, because the blanks are gone; a blank added
// here would break the match with a marker. The text is assembled in UTF-8 and converted to GBK
// once at the end.
std::string OfferMarkup(const PageOffer& offer) {
    std::string markup = "<trclass=\"offer\">\r\n<td><inputtype=\"checkbox\"name=\"offerId\"value=\"" +
                         offer.id + "\"></td>\r\n<td>\r\n<divstyle=\"float:left\">";
    // A linked title stands between the end of the onMouseDown attribute and the closing tag of
    // the link; without a link it is the text up to the br tag.
    if (offer.linked) {
        markup +=
            "<ahref=\"http://h.cn/offer/" + offer.id +
            ".html\"target=\"_blank\"onMouseDown=\"returnaliclick(this,'?tracelog=gl_onweb_title');\">" +
            offer.title + "</a>";
    } else {
        markup += offer.title;
    }
    markup += "<br/>\r\n";
    if (offer.reposted) {
        markup += "<spanclass=\"notice\">此信息已重发，需要再次重发请在明天进行</span>\r\n";
    }
    markup += "</div>\r\n</td>\r\n<td><fontstyle=\"white-space:nowrap\">";
    markup += offer.fixedPrice ? "一口价：￥35.00" : "价格面议";
    markup +=
        "</font></"
        "td>\r\n<tdalign=\"left\"width=\"120\"class=\"list_lb_content\"style=\"word-break:break-all;\">" +
        offer.category + "</td>\r\n</tr>\r\n";
    return Utf8ToGbk(markup);
}

// The offers come in GBK already and must not be converted again. The closing tags are plain
// ASCII, which has the same bytes in both encodings.
std::string ListPage(const std::vector<PageOffer>& offers) {
    std::string page = Utf8ToGbk("<html>\r\n<body>\r\n<tableclass=\"list\">\r\n");
    for (const PageOffer& offer : offers) {
        page += OfferMarkup(offer);
    }
    return page + "</table>\r\n</body>\r\n</html>\r\n";
}

// Identifier and title share the number, so a record that mixed two offers would show: (500, 1)
// gives 500 and 商品500.
std::vector<PageOffer> NumberedOffers(int first, int count) {
    std::vector<PageOffer> offers;
    for (int i = 0; i < count; ++i) {
        offers.push_back({std::to_string(first + i), "商品" + std::to_string(first + i)});
    }
    return offers;
}

// occurrence counts from 1. If the text is not found, the assertion records a failure and leaves
// only this helper, with the page unchanged.
void Replace(std::string& text, const std::string& what, const std::string& with, int occurrence = 1) {
    std::size_t at = std::string::npos;
    for (int i = 0; i < occurrence; ++i) {
        at = text.find(what, at == std::string::npos ? 0 : at + 1);
    }
    ASSERT_NE(at, std::string::npos) << what;
    text.replace(at, what.size(), with);
}

TEST(OfferPageParserTest, ReadsEveryFieldOfAnOffer) {
    const std::vector<PageOffer> offers = {
        {"1001", "不锈钢保温杯", "杯子", true, false, true},
        {"1002", "<b>紫砂茶壶</b>", "壶", false, true, false}, // no link: the whole cell, tags included
        {"1003", "双层\r\n玻璃杯", "玻璃\r\n杯子", false, false, true}, // spread over two lines
        {"ab-12", "带\"引号\"的标题", "杯子", false, false, false},     // an identifier need not be a number
        {"1005", "茶壶", "茶壶", false, false, true}, // a category as long as another, in other bytes
    };
    std::vector<OfferRecord> records;
    ASSERT_EQ(ParseOfferPage(records, ListPage(offers), "seller01", 10, 0), 5u);
    ASSERT_EQ(records.size(), 5u);

    // Line breaks inside a title or category are dropped, joining 双层 and 玻璃杯, and a fixed price
    // adds its suffix to the title.
    const std::vector<std::string> titles = {"不锈钢保温杯  一口价", "<b>紫砂茶壶</b>", "双层玻璃杯",
                                             "带\"引号\"的标题", "茶壶"};
    const std::vector<std::string> categories = {"杯子", "壶", "玻璃杯子", "杯子", "茶壶"};
    for (std::size_t i = 0; i < records.size(); ++i) {
        const OfferRecord& record = records[i];
        EXPECT_EQ(record.gid, offers[i].id);
        EXPECT_EQ(record.gname, titles[i]);
        EXPECT_EQ(record.gtype, categories[i]);
        EXPECT_EQ(record.fixedPrice, offers[i].fixedPrice);
        EXPECT_EQ(record.reposted, offers[i].reposted);
        EXPECT_EQ(record.repostUrl(), BuildRepostUrl(offers[i].id, offers[i].fixedPrice));
        EXPECT_EQ(record.uname, "seller01");
        EXPECT_EQ(record.sendTime, "");
    }
    // The two kinds of offer get different repost addresses: a fixed price leads to a form with
    // offer_id, the others to a direct repost with offerId.
    EXPECT_NE(records[0].repostUrl().find("offer_id=1001&done_url="), std::string::npos);
    EXPECT_NE(records[1].repostUrl().find("offerId=1002&type=repost&actionFlag=repostDirectly"),
              std::string::npos);
}

// The result is the running total, not the number read from the page: one more offer after 500
// gives 501. The limit cuts a page short, so 3 out of 500 are read when it is 3.
TEST(OfferPageParserTest, PagesFillOnFromTheRunningNumberUpToTheLimit) {
    std::vector<OfferRecord> records;
    const std::string firstPage = ListPage(NumberedOffers(0, 500));
    EXPECT_EQ(ParseOfferPage(records, firstPage, "u", 501, 0), 500u);
    EXPECT_EQ(ParseOfferPage(records, ListPage(NumberedOffers(500, 1)), "u", 501, 500), 501u);
    ASSERT_EQ(records.size(), 501u);
    EXPECT_EQ(records[499].gid, "499");
    EXPECT_EQ(records[500].gid, "500");

    std::vector<OfferRecord> limited;
    EXPECT_EQ(ParseOfferPage(limited, firstPage, "u", 500, 0), 500u);
    EXPECT_EQ(ParseOfferPage(limited, firstPage, "u", 3, 0), 3u);
    EXPECT_EQ(limited[2].gid, "2");
    EXPECT_EQ(ParseOfferPage(limited, "", "u", 3, 0), 0u) << "a failed fetch leaves an empty page";
}

TEST(OfferPageParserTest, AMissingMarkerEndsThePage) {
    struct Case {
        const char* what;
        std::string marker;
        std::string replacement;
        int occurrence;
        std::size_t read;
    };
    // Each case damages one marker on a page of four offers. Without its checkbox an offer is
    // still found by its identifier, so 4 are read. Without the second title marker reading stops
    // after 1, though offers 3 and 4 are intact. Without the second price marker, offer 2 takes
    // the price cell of offer 3 and uses up its markup, which leaves 3 records.
    const std::vector<Case> cases = {
        {"last title without its line break", "<br/>", "<br>", 4, 3},
        {"last category cell never closed", "</td>\r\n</tr>", "\r\n</tr>", 4, 3},
        {"second checkbox gone, the rest still read from its identifier", "<inputtype=\"checkbox\"", "<input",
         2, 4},
        {"a link without its title marker ends the whole page", "onMouseDown=", "onClick=", 2, 1},
        {"second price cell gone, the third's taken for it", "<fontstyle=\"white-space:nowrap\">", "<font>",
         2, 3},
    };
    for (const Case& c : cases) {
        std::string page = ListPage(NumberedOffers(1, 4));
        Replace(page, c.marker, c.replacement, c.occurrence);
        std::vector<OfferRecord> records;
        EXPECT_EQ(ParseOfferPage(records, page, "u", 10, 0), c.read) << c.what;
    }
}

TEST(OfferPageParserTest, ACategoryCellThatRunsIntoTheNextEndsThePage) {
    // Without any "</td>" before the last one, the first cell would hold every later offer's
    // markup, and each later cell the rest again: gigabytes of categories from a page of a
    // megabyte. A cell ends before the next cell starts, or the page ends there.
    std::string page = ListPage(NumberedOffers(1, 3));
    // Searches on from the same position after erasing, since the text behind it has moved up by
    // the five bytes removed.
    for (std::size_t at = page.find("</td>"); at != std::string::npos; at = page.find("</td>", at)) {
        page.erase(at, 5);
    }
    page += "</td>";
    std::vector<OfferRecord> records;
    EXPECT_EQ(ParseOfferPage(records, page, "u", 10, 0), 0u);

    // A cell that ends right where another begins is whole.
    const std::string cell =
        "<tdalign=\"left\"width=\"120\"class=\"list_lb_content\"style=\"word-break:break-all;\">";
    page = ListPage(NumberedOffers(1, 2));
    // Puts the start of another category cell directly behind the first cell's end tag, the
    // closest the two can come without overlapping.
    Replace(page, "</td>\r\n</tr>", "</td>" + cell + "\r\n</tr>");
    ASSERT_EQ(ParseOfferPage(records, page, "u", 10, 0), 2u);
    EXPECT_EQ(records[0].gtype, "杯子");

    // A last cell whose end follows it is read as it stands.
    page = ListPage(NumberedOffers(1, 2));
    // Takes away the second offer's end tag, so the one appended to the page closes its cell. As
    // no further cell starts in between, everything up to there counts as the category, less the
    // line breaks.
    Replace(page, "</td>\r\n</tr>", "\r\n</tr>", 2);
    page += "</td>";
    ASSERT_EQ(ParseOfferPage(records, page, "u", 10, 0), 2u);
    EXPECT_EQ(records[1].gtype, "杯子</tr></table></body></html>");
}

TEST(OfferPageParserTest, AnIdentifierEndsAfterItsStartMarker) {
    // value="> : the marker's own closing quote and the ">" after it do not end the identifier.
    std::string page = ListPage(NumberedOffers(1, 3));
    // Removes the identifier and its closing quote. Reading then goes on to the next quote
    // followed by a bracket, the one after float:left, and the first record uses up the markup of
    // offer 2, so the second record is offer 3.
    Replace(page, "value=\"1\">", "value=\">");
    std::vector<OfferRecord> records;
    ASSERT_EQ(ParseOfferPage(records, page, "u", 10, 0), 2u);
    EXPECT_EQ(records[0].gid, "></td>\r\n<td>\r\n<divstyle=\"float:left");
    EXPECT_EQ(records[1].gid, "3");
}

// GBK characters take two bytes, so a plain byte search could find a marker starting in the middle
// of one. With the extra byte in front, the bytes of the price and notice markers are present but
// out of step, and the offer must count as neither fixed-price nor reposted.
TEST(OfferPageParserTest, MarkerBytesAcrossTwoCharactersAreNoMatch) {
    // \xB0 joins the first byte of what follows into one character, shifting every pair after it.
    std::string page = ListPage({{"1", "杯", "杯子", false, false}});
    Replace(page, Utf8ToGbk("价格面议"), "\xB0" + Utf8ToGbk("一口价"));
    Replace(page, "</div>", "\xB0" + Utf8ToGbk("此信息已重发，需要再次重发请在明天进行") + "</div>");
    std::vector<OfferRecord> records;
    ASSERT_EQ(ParseOfferPage(records, page, "u", 10, 0), 1u);
    EXPECT_FALSE(records[0].fixedPrice);
    EXPECT_EQ(records[0].gname, "杯");
    EXPECT_FALSE(records[0].reposted);

    EXPECT_EQ(ReadPublishedCount("\xB0" + Utf8ToGbk("已发布上网(12)")), -1);
    // Two such bytes form a character of their own, so the marker is back in step and the count is
    // read.
    EXPECT_EQ(ReadPublishedCount("\xB0\xB0" + Utf8ToGbk("已发布上网(12)")), 12);
}

TEST(OfferPageParserTest, ProgressEverySecondOffer) {
    std::vector<OfferRecord> records;
    std::vector<std::size_t> sizesAtSteps;
    // The callback runs before the offer is added, at the 1st, 3rd and 5th: the list then holds 0,
    // 2 and 4 records.
    ParseOfferPage(records, ListPage(NumberedOffers(0, 5)), "u", 5, 0,
                   [&] { sizesAtSteps.push_back(records.size()); });
    EXPECT_EQ(sizesAtSteps, (std::vector<std::size_t>{0, 2, 4}));
}

TEST(OfferPageParserTest, ReadsThePublishedCount) {
    struct Case {
        std::string page;
        int count;
    };
    // -1 means that no count was found, because the label or the closing bracket is missing, and
    // differs from a stated 0. Empty brackets count as 0, reading stops at the first character
    // that is no digit, and a number too large for an int becomes 2147483647.
    const std::vector<Case> cases = {
        {"<span>已发布上网(37)</span>", 37},
        {"已发布上网(0)", 0},
        {"已发布上网()", 0},
        {"已发布上网(12abc)", 12},
        {"已发布上网(99999999999)", 2147483647},
        {"已发布上网(12", -1},
        {"已发布(12)", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadPublishedCount(Utf8ToGbk(c.page)), c.count) << c.page;
    }
}

} // namespace
} // namespace vemto
