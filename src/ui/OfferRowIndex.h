#pragma once

#include "store/OfferRecord.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vemto {

// The rows of the offer list by offer identifier, so that a mark or a time reaches its row in
// constant time however long the list: open addressing over row numbers, 8 bytes a row.
class OfferRowIndex {
public:
    void build(const std::vector<OfferRecord>& rows);
    void clear();

    // The first row showing gid, of the account userName when it is not empty.
    std::optional<int> find(const std::vector<OfferRecord>& rows, std::string_view gid,
                            std::string_view userName = {}) const;

private:
    std::size_t home(std::string_view gid) const;

    std::vector<std::int32_t> slots_; // row numbers; -1 is empty
};

} // namespace vemto
