#include "web/OfferPageParser.h"

#include "model/RepostUrl.h"
#include "web/Gbk.h"
#include "web/GbkMarkerFinder.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vemto {

namespace {

constexpr std::size_t npos = GbkMarkerFinder::npos;

// The markers of the list page, written as PageFetcher delivers the markup (without blanks),
// and the texts that are Chinese on the page, in their GBK bytes.
struct PageMarkers {
    GbkMarker checkbox{R"(<inputtype="checkbox")"};
    GbkMarker identifierStart{R"(name="offerId"value=")"};
    GbkMarker identifierEnd{R"(">)"};
    GbkMarker titleBlockStart{R"(<divstyle="float:left">)"};
    GbkMarker titleBlockEnd{"<br/>"};
    GbkMarker link{R"(<ahref="http://)"};
    GbkMarker linkedTitleStart{R"(onMouseDown="returnaliclick(this,'?tracelog=gl_onweb_title');">)"};
    GbkMarker linkedTitleEnd{"</a>"};
    GbkMarker priceBlockStart{R"(<fontstyle="white-space:nowrap">)"};
    GbkMarker priceBlockEnd{"</font>"};
    GbkMarker categoryStart{
        R"(<tdalign="left"width="120"class="list_lb_content"style="word-break:break-all;">)"};
    GbkMarker categoryEnd{"</td>"};
    GbkMarker countStart{Utf8ToGbk("已发布上网(")};
    GbkMarker countEnd{")"};
    GbkMarker fixedPriceWord{Utf8ToGbk(kFixedPriceWord)};
    GbkMarker repostedToday{Utf8ToGbk("此信息已重发，需要再次重发请在明天进行")};
};

const PageMarkers& Markers() {
    static const PageMarkers markers;
    return markers;
}

// True when text holds no byte of a two-byte character: GBK's single bytes are ASCII, so such
// a text is its own UTF-8 and needs no conversion (identifiers are).
bool IsAscii(std::string_view text) {
    unsigned char bits = 0;
    for (const char c : text) {
        bits |= static_cast<unsigned char>(c);
    }
    return bits < 0x80;
}

std::string ToUtf8(std::string_view gbk) {
    return IsAscii(gbk) ? std::string(gbk) : GbkToUtf8(gbk);
}

// GBK bytes without line breaks (CR and LF never occur inside a GBK character), as UTF-8.
std::string OneLineUtf8(std::string_view gbk) {
    if (gbk.find('\r') == std::string_view::npos && gbk.find('\n') == std::string_view::npos) {
        return ToUtf8(gbk);
    }
    std::string line;
    line.reserve(gbk.size());
    for (const char c : gbk) {
        if (c != '\r' && c != '\n') {
            line.push_back(c);
        }
    }
    return ToUtf8(line);
}

// The UTF-8 texts of the categories met on a page, by their GBK bytes. A seller's offers
// share a handful of categories, so each is converted once instead of once per offer.
class CategoryTexts {
public:
    SharedText utf8(std::string_view gbk) {
        for (const auto& [bytes, text] : known_) {
            if (bytes == gbk) {
                return text;
            }
        }
        SharedText text = OneLineUtf8(gbk);
        if (known_.size() < kKept) {
            known_.emplace_back(gbk, text);
        }
        return text;
    }

private:
    static constexpr std::size_t kKept = 16; // enough for a seller's categories, quick to look through
    std::vector<std::pair<std::string_view, SharedText>> known_;
};

std::string_view Between(std::string_view text, std::size_t begin, std::size_t end) {
    return text.substr(begin, end - begin);
}

constexpr std::size_t kNotSearched = npos - 1;

// Where the reading of a page stands between two offers.
struct Cursor {
    std::size_t position = 0;            // the previous offer's category start
    std::size_t checkbox = kNotSearched; // the first checkbox at or after an earlier position
};

// Where one offer's texts lie in the page, and what its cells show.
struct OfferSpans {
    std::string_view id;
    std::string_view title;
    std::string_view category;
    bool fixedPrice = false;
    bool reposted = false;
};

// The title's bytes in the title block [blockStart, blockEnd): the link's text when the title
// is a link, else the whole block. Nothing when a link lacks its title markers.
std::optional<std::string_view> LocateTitle(GbkMarkerFinder& finder, std::size_t blockStart,
                                            std::size_t blockEnd) {
    const PageMarkers& m = Markers();
    std::size_t titleStart = blockStart + m.titleBlockStart.size();
    std::size_t titleEnd = blockEnd;
    if (finder.contains(m.link, titleStart, blockEnd)) {
        const std::size_t linked = finder.find(m.linkedTitleStart, titleStart, blockEnd);
        if (linked == npos) {
            return std::nullopt;
        }
        // The end is looked for after the start marker: no "</a>" can begin inside it.
        titleStart = linked + m.linkedTitleStart.size();
        titleEnd = finder.find(m.linkedTitleEnd, titleStart, blockEnd);
        if (titleEnd == npos) {
            return std::nullopt;
        }
    }
    return Between(finder.text(), titleStart, titleEnd);
}

// True when another category cell starts at or after from and before end. A category cell
// ends before the next one begins: a cell whose end is missing would otherwise take in every
// later offer's markup, and that again for each of them. Only matches starting before end
// can end by end - 1 + the marker's length, so the search stops there.
bool CellStartsBefore(GbkMarkerFinder& finder, std::size_t from, std::size_t end) {
    const PageMarkers& m = Markers();
    return finder.contains(m.categoryStart, from, end - 1 + m.categoryStart.size());
}

// Finds one offer's markers from the cursor's position on. Returns nothing when a marker is
// missing; otherwise the offer's spans, with the position moved to its category cell.
std::optional<OfferSpans> LocateOffer(GbkMarkerFinder& finder, Cursor& cursor) {
    const PageMarkers& m = Markers();
    const std::string_view page = finder.text();
    const std::size_t position = cursor.position;
    // A checkbox found for an earlier offer counts as long as the reading has not passed it, so
    // a page whose checkboxes are far apart is not searched again up to one for every offer.
    if (cursor.checkbox == kNotSearched || (cursor.checkbox != npos && cursor.checkbox < position)) {
        cursor.checkbox = finder.find(m.checkbox, position);
    }
    if (cursor.checkbox == npos) {
        return std::nullopt;
    }
    const std::size_t idStart = finder.find(m.identifierStart, position);
    if (idStart == npos) {
        return std::nullopt;
    }
    // The end is looked for after the start marker: its closing quote followed by ">" is no
    // identifier end (and would make the identifier the whole rest of the page).
    const std::size_t idText = idStart + m.identifierStart.size();
    const std::size_t idEnd = finder.find(m.identifierEnd, idText);
    if (idEnd == npos) {
        return std::nullopt;
    }
    OfferSpans offer;
    offer.id = Between(page, idText, idEnd);

    const std::size_t blockStart = finder.find(m.titleBlockStart, idEnd);
    if (blockStart == npos) {
        return std::nullopt;
    }
    const std::size_t blockEnd = finder.find(m.titleBlockEnd, blockStart);
    if (blockEnd == npos) {
        return std::nullopt;
    }
    const std::optional<std::string_view> title = LocateTitle(finder, blockStart, blockEnd);
    if (!title) {
        return std::nullopt;
    }
    offer.title = *title;

    const std::size_t priceStart = finder.find(m.priceBlockStart, blockEnd);
    if (priceStart == npos) {
        return std::nullopt;
    }
    const std::size_t priceEnd = finder.find(m.priceBlockEnd, priceStart);
    if (priceEnd == npos) {
        return std::nullopt;
    }
    offer.fixedPrice = finder.contains(m.fixedPriceWord, priceStart, priceEnd);

    const std::size_t categoryStart = finder.find(m.categoryStart, priceEnd);
    if (categoryStart == npos) {
        return std::nullopt;
    }
    cursor.position = categoryStart;
    const std::size_t cellStart = categoryStart + m.categoryStart.size();
    const std::size_t categoryEnd = finder.find(m.categoryEnd, cellStart); // none begins in the marker
    if (categoryEnd == npos || CellStartsBefore(finder, cellStart, categoryEnd + m.categoryEnd.size())) {
        return std::nullopt;
    }
    offer.category = Between(page, cellStart, categoryEnd);
    offer.reposted = finder.contains(m.repostedToday, blockEnd, categoryEnd);
    return offer;
}

// The record of a located offer: its texts as UTF-8 and its repost address.
OfferRecord MakeRecord(const OfferSpans& spans, const SharedText& userName, CategoryTexts& categories) {
    OfferRecord offer;
    offer.gid = ToUtf8(spans.id);
    std::string title = OneLineUtf8(spans.title);
    offer.fixedPrice = spans.fixedPrice;
    if (offer.fixedPrice) {
        title += kFixedPriceSuffix;
    }
    offer.gname = title;
    offer.gtype = categories.utf8(spans.category);
    offer.reposted = spans.reposted;
    offer.uname = userName;
    return offer;
}

} // namespace

int ReadPublishedCount(std::string_view countPage) {
    GbkMarkerFinder finder(countPage);
    const GbkMarker& marker = Markers().countStart;
    const std::size_t start = finder.find(marker, 0);
    if (start == npos) {
        return -1;
    }
    const std::size_t close = finder.find(Markers().countEnd, start);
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
    CategoryTexts categories;
    const SharedText user(userName);
    for (std::size_t i = running;; ++i) {
        if (everySecondOffer && i % 2 == 0) {
            everySecondOffer();
        }
        if (i >= limit) {
            return i;
        }
        const std::optional<OfferSpans> spans = LocateOffer(finder, cursor);
        if (!spans) {
            return i;
        }
        if (offers.size() <= i) {
            offers.resize(i + 1);
        }
        offers[i] = MakeRecord(*spans, user, categories);
    }
}

} // namespace vemto
