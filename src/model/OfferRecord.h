#pragma once

#include "model/SharedText.h"
#include "model/ShortText.h"

#include <string>

namespace vemto {

// One offer in memory. All texts are UTF-8. The title, category and account name are shared by
// the copies of a record (the offer list's, a worker's), and the planned time is held inside it,
// so a record and each of its copies take 80 bytes.
struct OfferRecord {
    std::string gid;       // the marketplace's offer identifier, as text
    SharedText gname;      // title; a fixed-price title ends in "  一口价"
    bool reposted = false; // mirrors tbl_goods.GSENDED
    bool fixedPrice = false;
    ShortText sendTime; // planned time of day HH:MM:SS; empty until planned
    SharedText gtype;   // category
    SharedText uname;   // user name of the owning account

    // The address that reposts this offer, made when it is needed: kept with every offer it
    // would be most of a record's memory.
    std::string repostUrl() const;
};

} // namespace vemto
