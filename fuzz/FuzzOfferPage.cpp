// The offer list page parser and the published count, on any bytes a page can hold.
#include "FuzzCheck.h"
#include "model/RepostUrl.h"
#include "web/OfferPageParser.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using vemto::fuzz::Check;
using vemto::fuzz::IsUtf8;

constexpr std::string_view kUserName = "seller01";
constexpr std::string_view kFixedPriceSuffix = "  一口价";
// Far above any real page (500 offers), so the limit never hides how a page is read.
constexpr std::size_t kLimit = 1000000;

bool IsUrlCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~%/:?&=").find(c) != std::string_view::npos;
}

void CheckOffer(const vemto::OfferRecord& offer) {
    Check(IsUtf8(offer.gid) && IsUtf8(offer.gname) && IsUtf8(offer.gtype), "texts are UTF-8");
    Check(offer.gname.find_first_of("\r\n") == std::string::npos, "a title is one line");
    Check(offer.gtype.find_first_of("\r\n") == std::string::npos, "a category is one line");
    Check(offer.fixedPrice ==
              (offer.gname.size() >= kFixedPriceSuffix.size() && offer.gname.ends_with(kFixedPriceSuffix)),
          "a fixed-price title ends in the suffix");
    Check(offer.repostUrl == vemto::BuildRepostUrl(offer.gid, offer.fixedPrice),
          "repost address of its form");
    for (const char c : offer.repostUrl) {
        Check(IsUrlCharacter(c), "the repost address holds the identifier percent-encoded");
    }
    Check(offer.uname == kUserName && offer.sendTime.empty(), "owner set, no planned time");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);

    Check(vemto::ReadPublishedCount(page) >= -1, "a count or -1");

    std::vector<vemto::OfferRecord> offers;
    std::size_t steps = 0;
    const std::size_t read = vemto::ParseOfferPage(offers, page, kUserName, kLimit, 0, [&] { ++steps; });
    Check(read <= offers.size(), "every offer counted is filled");
    Check(steps == read / 2 + 1, "one progress step for every second offer");
    std::size_t textBytes = 0;
    for (std::size_t i = 0; i < read; ++i) {
        CheckOffer(offers[i]);
        textBytes += offers[i].gid.size() + offers[i].gname.size() + offers[i].gtype.size();
    }
    // A byte of the page is in two texts at most (an offer's identifier and title are looked
    // for from the previous offer's category cell on), and gives at most 3 bytes of UTF-8: so
    // reading a page costs no more than a pass or two over it.
    Check(textBytes <= 2 * 3 * size + kFixedPriceSuffix.size() * read,
          "no part of the page read again and again");

    // The same page read as a later page of the download fills the records after the others,
    // and a limit reached stops the reading before any search.
    std::vector<vemto::OfferRecord> again = offers;
    const std::size_t next = vemto::ParseOfferPage(again, page, kUserName, kLimit, read);
    Check(next - read == read, "a page reads the same from any running number");
    for (std::size_t i = 0; i < read; ++i) {
        Check(again[read + i].gid == offers[i].gid && again[read + i].gname == offers[i].gname,
              "the same offers again");
    }
    Check(vemto::ParseOfferPage(again, page, kUserName, read, read) == read, "the limit stops the reading");
    return 0;
}
