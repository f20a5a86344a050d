/*
 * Gathers a command's rows in one string and hands it to the console whenever it reaches the flush
 * size. Both row overloads pass their fields through field, which puts the separator in front, and
 * finish in endRow, which may flush. The destructor sends what is left, so the last rows go out
 * only when the table is destroyed.
 */
#include "cli/ResultTable.h"

#include "app/CsvWriter.h"
#include "cli/OutputField.h"

namespace vemto {

namespace {
constexpr std::size_t kFlushSize = 64 * 1024;
} // namespace

ResultTable::ResultTable(Console& console, bool csv, const std::vector<std::string>& header)
    : console_(console), csv_(csv) {
    pending_.reserve(2 * kFlushSize); // a row never holds as much as that
    // The header is written in CSV mode alone; plain output starts with the first data row.
    if (csv_) {
        pending_ = "\xEF\xBB\xBF";
        row(header);
    }
}

ResultTable::~ResultTable() {
    flush();
}

void ResultTable::row(std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (const std::string_view text : fields) {
        field(first, text);
        first = false;
    }
    endRow();
}

void ResultTable::row(const std::vector<std::string>& fields) {
    bool first = true;
    for (const std::string& text : fields) {
        field(first, text);
        first = false;
    }
    endRow();
}

void ResultTable::field(bool first, std::string_view text) {
    if (csv_) {
        if (!first) {
            pending_ += ',';
        }
        AppendCsvField(pending_, text);
    } else {
        if (!first) {
            pending_ += '\t';
        }
        AppendOutputField(pending_, text);
    }
}

void ResultTable::endRow() {
    pending_ += csv_ ? "\r\n" : "\n";
    // Tested only after a whole row, so no row is split between two pieces. With plain lines of
    // 100 bytes the 656th brings the buffer to 65,600 bytes, past 65,536, and sends it.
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
