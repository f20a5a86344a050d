/*
 * Keeps the offer rows, one selection flag per row and the two counts in plain vectors and fields.
 * Both fill and relist replace rows, flags and counts together, so the three always describe the
 * same list.
 */
#include "schedule/OfferRowList.h"

#include <algorithm>

namespace vemto {

namespace {

constexpr const char* kUnplannedTime = "00:00:00";

} // namespace

void OfferRowList::fill(const std::vector<OfferRecord>& offers, std::size_t shownCount) {
    rows_ = offers;
    for (auto& offer : rows_) {
        if (offer.sendTime.empty()) {
            offer.sendTime = kUnplannedTime;
        }
    }
    // The flags must stay as long as rows_, since both are indexed by row number; refilling also
    // drops any earlier selection.
    selected_.assign(rows_.size(), false);
    shownCount_ = shownCount;
    repostedCount_ = static_cast<std::size_t>(
        std::count_if(rows_.begin(), rows_.end(), [](const OfferRecord& offer) { return offer.reposted; }));
}

void OfferRowList::select(std::size_t row, bool selected) {
    // A row past the end throws std::out_of_range rather than growing the flags.
    selected_.at(row) = selected;
}

std::vector<std::size_t> OfferRowList::selectedRows() const {
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < selected_.size(); ++row) {
        if (selected_[row]) {
            rows.push_back(row);
        }
    }
    return rows;
}

std::string OfferRowList::offerId(std::size_t row) const {
    return rows_.at(row).gid;
}

std::string OfferRowList::userName(std::size_t row) const {
    return rows_.at(row).uname;
}

void OfferRowList::setPlannedTime(std::size_t row, const std::string& time) {
    rows_.at(row).sendTime = time;
}

void OfferRowList::relist(const std::vector<OfferRecord>& offers) {
    fill(offers, offers.size());
}

} // namespace vemto
