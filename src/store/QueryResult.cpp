/*
 * Finds cells by column name in one flat vector that holds the rows one after another.
 */
#include "store/QueryResult.h"

#include "store/StoreText.h"

namespace vemto {

namespace {
// text returns a reference, so an unknown column needs an empty string that outlives the call.
const std::string kEmpty;
}

QueryResult::QueryResult(std::vector<std::string> columns) : columns_(std::move(columns)) {}

int QueryResult::columnIndex(std::string_view name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (EqualsIgnoringCase(columns_[i], name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const std::string& QueryResult::Row::text(std::string_view column) const {
    const int index = result_->columnIndex(column);
    if (index < 0) {
        return kEmpty;
    }
    // With 3 columns, row 2 and column 1 give cell 2 * 3 + 1 = 7.
    return result_->cells_[index_ * result_->columns_.size() + static_cast<std::size_t>(index)];
}

std::int64_t QueryResult::Row::integer(std::string_view column) const {
    return ToInteger(text(column));
}

} // namespace vemto
