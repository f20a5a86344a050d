#include "web/OfferPageParser.h"

#include "store/RepostUrl.h"
#include "web/Gbk.h"
#include "web/GbkMarkerFinder.h"

#include <climits>
#include <optional>
#include <string>

namespace vemto {

namespace {

constexpr std::size_t npos = GbkMarkerFinder::npos;

// The markers of the list page, written as PageFetcher delivers the markup (without blanks).
constexpr std::string_view kCheckbox = R"(<inputtype="checkbox")";
constexpr std::string_view kIdentifierStart = R"(name="offerId"value=")";
constexpr std::string_view kIdentifierEnd = R"(">)";
constexpr std::string_view kTitleBlockStart = R"(<divstyle="float:left">)";
constexpr std::string_view kTitleBlockEnd = "<br/>";
constexpr std::string_view kLink = R"(<ahref="http://)";
constexpr std::string_view kLinkedTitleStart =
    R"(onMouseDown="returnaliclick(this,'?tracelog=gl_onweb_title');">)";
constexpr std::string_view kLinkedTitleEnd = "</a>";
constexpr std::string_view kPriceBlockStart = R"(<fontstyle="white-space:nowrap">)";
constexpr std::string_view kPriceBlockEnd = "</font>";
constexpr std::string_view kCategoryStart =
    R"(<tdalign="left"width="120"class="list_lb_content"style="word-break:break-all;">)";
constexpr std::string_view kCategoryEnd = "</td>";

constexpr std::string_view kFixedPriceSuffix = "  一口价";

// The texts that are Chinese on the page, in their GBK bytes.
struct GbkTexts {
    std::string countMarker = Utf8ToGbk("已发布上网(");
    std::string fixedPriceWord = Utf8ToGbk(kFixedPriceWord);
    std::string repostedToday = Utf8ToGbk("此信息已重发，需要再次重发请在明天进行");
};

const GbkTexts& Texts() {
    static const GbkTexts texts;
    return texts;
}

// GBK bytes without line breaks (CR and LF never occur inside a GBK character), as UTF-8.
std::string OneLineUtf8(std::string_view gbk) {
    std::string line;
    line.reserve(gbk.size());
    for (const char c : gbk) {
        if (c != '\r' && c != '\n') {
            line.push_back(c);
        }
    }
    return GbkToUtf8(line);
}

std::string_view Between(std::string_view text, std::size_t begin, std::size_t end) {
    return text.substr(begin, end - begin);
}

constexpr std::size_t kNotSearched = npos - 1;

// Where the reading of a page stands between two offers.
struct Cursor {
    std::size_t position = 0;            // the previous offer's category start
    std::size_t checkbox = kNotSearched; // the first checkbox at or after an earlier position
};

// Reads one offer from the cursor's position on. Returns nothing when a marker is missing;
// otherwise the offer, with the position moved to its category cell for the next offer.
std::optional<OfferRecord> ReadOffer(GbkMarkerFinder& finder, Cursor& cursor, std::string_view userName) {
    const std::string_view page = finder.text();
    const std::size_t position = cursor.position;
    // A checkbox found for an earlier offer counts as long as the reading has not passed it, so
    // a page whose checkboxes are far apart is not searched again up to one for every offer.
    if (cursor.checkbox == kNotSearched || (cursor.checkbox != npos && cursor.checkbox < position)) {
        cursor.checkbox = finder.find(kCheckbox, position);
    }
    if (cursor.checkbox == npos) {
        return std::nullopt;
    }
    const std::size_t idStart = finder.find(kIdentifierStart, position);
    if (idStart == npos) {
        return std::nullopt;
    }
    // The end is looked for after the start marker: its closing quote followed by ">" is no
    // identifier end (and would make the identifier the whole rest of the page).
    const std::size_t idText = idStart + kIdentifierStart.size();
    const std::size_t idEnd = finder.find(kIdentifierEnd, idText);
    if (idEnd == npos) {
        return std::nullopt;
    }
    OfferRecord offer;
    offer.gid = GbkToUtf8(Between(page, idText, idEnd));

    const std::size_t blockStart = finder.find(kTitleBlockStart, idEnd);
    if (blockStart == npos) {
        return std::nullopt;
    }
    const std::size_t blockEnd = finder.find(kTitleBlockEnd, blockStart);
    if (blockEnd == npos) {
        return std::nullopt;
    }
    std::size_t titleStart = blockStart + kTitleBlockStart.size();
    std::size_t titleEnd = blockEnd;
    if (finder.contains(kLink, titleStart, blockEnd)) {
        const std::size_t linked = finder.find(kLinkedTitleStart, titleStart, blockEnd);
        if (linked == npos) {
            return std::nullopt;
        }
        titleEnd = finder.find(kLinkedTitleEnd, linked, blockEnd);
        if (titleEnd == npos) {
            return std::nullopt;
        }
        titleStart = linked + kLinkedTitleStart.size();
    }
    offer.gname = OneLineUtf8(Between(page, titleStart, titleEnd));

    const std::size_t priceStart = finder.find(kPriceBlockStart, blockEnd);
    if (priceStart == npos) {
        return std::nullopt;
    }
    const std::size_t priceEnd = finder.find(kPriceBlockEnd, priceStart);
    if (priceEnd == npos) {
        return std::nullopt;
    }
    offer.fixedPrice = finder.contains(Texts().fixedPriceWord, priceStart, priceEnd);
    if (offer.fixedPrice) {
        offer.gname += kFixedPriceSuffix;
    }
    offer.repostUrl = BuildRepostUrl(offer.gid, offer.fixedPrice);

    const std::size_t categoryStart = finder.find(kCategoryStart, priceEnd);
    if (categoryStart == npos) {
        return std::nullopt;
    }
    cursor.position = categoryStart;
    // A category cell ends before the next one begins. A cell whose end is missing would
    // otherwise take in every later offer's markup, and that again for each of them.
    const std::size_t cellStart = categoryStart + kCategoryStart.size();
    const std::size_t nextCell = finder.find(kCategoryStart, cellStart);
    const std::size_t categoryEnd = finder.find(kCategoryEnd, categoryStart, nextCell);
    if (categoryEnd == npos) {
        return std::nullopt;
    }
    offer.gtype = OneLineUtf8(Between(page, cellStart, categoryEnd));
    offer.reposted = finder.contains(Texts().repostedToday, blockEnd, categoryEnd);
    offer.uname = std::string(userName);
    return offer;
}

} // namespace

int ReadPublishedCount(std::string_view countPage) {
    GbkMarkerFinder finder(countPage);
    const std::string& marker = Texts().countMarker;
    const std::size_t start = finder.find(marker, 0);
    if (start == npos) {
        return -1;
    }
    const std::size_t close = finder.find(")", start);
    if (close == npos) {
        return -1;
    }
    long long count = 0;
    for (std::size_t i = start + marker.size(); i < close && countPage[i] >= '0' && countPage[i] <= '9';
         ++i) {
        count = std::min<long long>(count * 10 + (countPage[i] - '0'), INT_MAX);
    }
    return static_cast<int>(count);
}

std::size_t ParseOfferPage(std::vector<OfferRecord>& offers, std::string_view page, std::string_view userName,
                           std::size_t limit, std::size_t running,
                           const std::function<void()>& everySecondOffer) {
    GbkMarkerFinder finder(page);
    Cursor cursor;
    for (std::size_t i = running;; ++i) {
        if (everySecondOffer && i % 2 == 0) {
            everySecondOffer();
        }
        if (i >= limit) {
            return i;
        }
        std::optional<OfferRecord> offer = ReadOffer(finder, cursor, userName);
        if (!offer) {
            return i;
        }
        if (offers.size() <= i) {
            offers.resize(i + 1);
        }
        offers[i] = std::move(*offer);
    }
}

} // namespace vemto
