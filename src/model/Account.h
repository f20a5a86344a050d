#pragma once

#include "model/OfferRecord.h"

#include <string>
#include <vector>

namespace vemto {

// One loaded marketplace account with its offers and categories.
// A deleted account stays in the OfferBook as an empty record (see clear()). Callers get copies.
struct Account {
    std::string userName;
    std::string password; // the plain value; only its protected form is ever stored
    std::vector<OfferRecord> offers;
    std::vector<std::string> categories;

    bool isDeleted() const { return userName.empty(); }
    // Makes this record the empty record of a deleted account.
    void clear();
};

} // namespace vemto
