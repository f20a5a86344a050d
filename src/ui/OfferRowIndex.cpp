#include "ui/OfferRowIndex.h"

namespace vemto {

void OfferRowIndex::clear() {
    index_.clear();
}

void OfferRowIndex::build(const std::vector<OfferRecord>& rows) {
    index_.build(rows.size(), [&](std::size_t row) -> std::string_view { return rows[row].gid; });
}

std::optional<int> OfferRowIndex::find(const std::vector<OfferRecord>& rows, std::string_view gid,
                                       std::string_view userName) const {
    const auto row = index_.find(gid, [&](std::size_t candidate) {
        const OfferRecord& offer = rows[candidate];
        return offer.gid == gid && (userName.empty() || offer.uname == userName);
    });
    return row ? std::optional<int>(static_cast<int>(*row)) : std::nullopt;
}

} // namespace vemto
