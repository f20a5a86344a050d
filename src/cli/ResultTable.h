#pragma once

#include "cli/Console.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// The rows of a command's result: tab-separated lines, or with csv a CSV text (byte-order
// mark, a header row, then the rows) that spreadsheets open with Chinese text intact. Each field
// is written straight into one buffer, which goes out in large pieces, so a million rows cost no
// million writes and no text copied per row.
class ResultTable {
public:
    ResultTable(Console& console, bool csv, const std::vector<std::string>& header);
    ~ResultTable();

    ResultTable(const ResultTable&) = delete;
    ResultTable& operator=(const ResultTable&) = delete;

    // One row, its fields in the header's order.
    void row(std::initializer_list<std::string_view> fields);
    void row(const std::vector<std::string>& fields);

private:
    void field(bool first, std::string_view text);
    void endRow();
    void flush();

    Console& console_;
    bool csv_;
    std::string pending_;
};

} // namespace vemto
