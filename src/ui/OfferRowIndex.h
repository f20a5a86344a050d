#pragma once

#include "model/IdentifierIndex.h"
#include "model/OfferRecord.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vemto {

// The rows of the offer list by offer identifier, so that a mark or a time reaches its row in
// constant time however long the list.
class OfferRowIndex {
public:
    void build(const std::vector<OfferRecord>& rows);
    void clear();

    // The first row showing gid, of the account userName when it is not empty.
    std::optional<int> find(const std::vector<OfferRecord>& rows, std::string_view gid,
                            std::string_view userName = {}) const;

private:
    IdentifierIndex index_;
};

} // namespace vemto
