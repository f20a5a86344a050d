#pragma once

#include "cli/Console.h"

#include <string>
#include <vector>

namespace vemto {

// The rows of a command's result: tab-separated lines, or with csv a CSV text (byte-order
// mark, a header row, then the rows) that spreadsheets open with Chinese text intact. Written
// in large pieces, so a million rows cost no million writes.
class ResultTable {
public:
    ResultTable(Console& console, bool csv, const std::vector<std::string>& header);
    ~ResultTable();

    ResultTable(const ResultTable&) = delete;
    ResultTable& operator=(const ResultTable&) = delete;

    void row(const std::vector<std::string>& fields);

private:
    void flush();

    Console& console_;
    bool csv_;
    std::string pending_;
};

} // namespace vemto
