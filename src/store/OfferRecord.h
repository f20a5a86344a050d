#pragma once

#include <string>

namespace vemto {

// One offer in memory. All texts are UTF-8.
struct OfferRecord {
    std::string gid;       // the marketplace's offer identifier, as text
    std::string gname;     // title; a fixed-price title ends in "  一口价"
    bool reposted = false; // mirrors tbl_goods.GSENDED
    bool fixedPrice = false;
    std::string sendTime; // planned time of day HH:MM:SS; empty until planned
    std::string gtype;    // category
    std::string uname;    // user name of the owning account

    // The address that reposts this offer, made when it is needed: kept with every offer it
    // would be most of a record's memory.
    std::string repostUrl() const;
};

} // namespace vemto
