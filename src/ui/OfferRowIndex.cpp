#include "ui/OfferRowIndex.h"

#include <bit>
#include <functional>

namespace vemto {

void OfferRowIndex::clear() {
    slots_.clear();
}

std::size_t OfferRowIndex::home(std::string_view gid) const {
    return std::hash<std::string_view>{}(gid) & (slots_.size() - 1);
}

void OfferRowIndex::build(const std::vector<OfferRecord>& rows) {
    // At most half full, so a probe ends after a step or two.
    slots_.assign(std::bit_ceil(rows.size() * 2 + 2), -1);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        // Linear probing keeps the rows of one identifier in row order along their probe path.
        std::size_t slot = home(rows[row].gid);
        while (slots_[slot] >= 0) {
            slot = (slot + 1) & mask;
        }
        slots_[slot] = static_cast<std::int32_t>(row);
    }
}

std::optional<int> OfferRowIndex::find(const std::vector<OfferRecord>& rows, std::string_view gid,
                                       std::string_view userName) const {
    if (slots_.empty()) {
        return std::nullopt;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = home(gid); slots_[slot] >= 0; slot = (slot + 1) & mask) {
        const OfferRecord& offer = rows[static_cast<std::size_t>(slots_[slot])];
        if (offer.gid == gid && (userName.empty() || offer.uname == userName)) {
            return slots_[slot];
        }
    }
    return std::nullopt;
}

} // namespace vemto
