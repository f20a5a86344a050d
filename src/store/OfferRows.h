#pragma once

#include "model/ShortText.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vemto {

// A stored offer's row and the planned time it held when read: where a plan of listed offers writes.
struct StoredTime {
    std::int64_t rowid = 0;
    ShortText plannedTime; // a longer text keeps its first bytes, which no time of a plan equals
    // Whether the row holds time already, so that writing it would change nothing.
    bool holds(std::string_view time) const {
        return !time.empty() && time.size() < ShortText::kCapacity && plannedTime == time;
    }
};

// The rows of a plan's scope as one reading found them: row k holds the scope's offer k, with the
// time it held then. Another program's change since the reading makes version differ from the
// store's; the rows may then name other offers.
struct StoredRows {
    std::vector<StoredTime> rows;
    std::int64_t version = 0;
};

// A stored offer as a plan of listed offers reads it; its texts are valid during the call that
// hands it over.
struct OfferRow {
    std::int64_t rowid = 0;
    std::string_view gid;
    std::string_view userName;
    std::string_view plannedTime; // empty for none
};

// A stored offer as its texts, for printing: valid during the call that hands it over.
struct OfferText {
    std::string_view gid;
    std::string_view title;
    std::string_view plannedTime; // empty for none
    bool reposted = false;
    std::string_view category;
    std::string_view userName;
};

} // namespace vemto
