#include "cli/ResultTable.h"

#include "app/CsvWriter.h"
#include "cli/OutputField.h"

#include <sstream>

namespace vemto {

namespace {
constexpr std::size_t kFlushSize = 64 * 1024;
} // namespace

ResultTable::ResultTable(Console& console, bool csv, const std::vector<std::string>& header)
    : console_(console), csv_(csv) {
    if (csv_) {
        std::ostringstream start;
        CsvWriter(start).row(header);
        pending_ = start.str();
    }
}

ResultTable::~ResultTable() {
    flush();
}

void ResultTable::row(const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (csv_) {
            pending_ += (i > 0 ? "," : "") + CsvField(fields[i]);
        } else {
            pending_ += (i > 0 ? "\t" : "") + OutputField(fields[i]);
        }
    }
    pending_ += csv_ ? "\r\n" : "\n";
    if (pending_.size() >= kFlushSize) {
        flush();
    }
}

void ResultTable::flush() {
    if (!pending_.empty()) {
        console_.resultText(pending_);
        pending_.clear();
    }
}

} // namespace vemto
