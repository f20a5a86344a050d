#pragma once

#include "store/OfferRecord.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vemto {

// The rows of the offer list as the scheduling reads and writes them. The window's offer list
// page and the command line implement it; OfferRowList is the plain in-memory one.
class OfferRows {
public:
    virtual ~OfferRows() = default;

    virtual std::size_t rowCount() const = 0;
    // The selected rows in ascending row order.
    virtual std::vector<std::size_t> selectedRows() const = 0;
    // The row's offer identifier (GID) and the user name of its account.
    virtual std::string offerId(std::size_t row) const = 0;
    virtual std::string userName(std::size_t row) const = 0;
    // Shows time as the row's planned time.
    virtual void setPlannedTime(std::size_t row, const std::string& time) = 0;
    // Replaces every row by offers, in order and numbered from 1 (a row shows "00:00:00" for an
    // empty planned time); the shown count becomes the number of rows and the reposted count the
    // number of reposted offers.
    virtual void relist(const std::vector<OfferRecord>& offers) = 0;
};

} // namespace vemto
