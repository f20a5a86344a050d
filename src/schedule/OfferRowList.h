#pragma once

#include "schedule/OfferRows.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vemto {

// Offer list rows held in memory, with a selection and the two counts under the list.
class OfferRowList : public OfferRows {
public:
    // Replaces every row by offers, as the offer list page fills itself; shownCount is the
    // number shown as the offer count.
    void fill(const std::vector<OfferRecord>& offers, std::size_t shownCount);
    void select(std::size_t row, bool selected = true);

    // The row's offer; its sendTime is the planned time the row shows.
    const OfferRecord& row(std::size_t row) const { return rows_.at(row); }
    std::size_t shownCount() const { return shownCount_; }
    std::size_t repostedCount() const { return repostedCount_; }

    std::size_t rowCount() const override { return rows_.size(); }
    std::vector<std::size_t> selectedRows() const override;
    std::string offerId(std::size_t row) const override;
    std::string userName(std::size_t row) const override;
    void setPlannedTime(std::size_t row, const std::string& time) override;
    void relist(const std::vector<OfferRecord>& offers) override;

private:
    std::vector<OfferRecord> rows_;
    std::vector<bool> selected_;
    std::size_t shownCount_ = 0;
    std::size_t repostedCount_ = 0;
};

} // namespace vemto
