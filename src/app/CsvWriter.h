#pragma once

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// One field of a CSV row: quoted when it holds a comma, a quote or a line break, with its
// quotes doubled.
std::string CsvField(std::string_view text);
// The same field appended to out.
void AppendCsvField(std::string& out, std::string_view text);

// Writes CSV as spreadsheets read Chinese text correctly: UTF-8 with a byte-order mark first,
// fields separated by commas, rows ending in CR LF.
class CsvWriter {
public:
    explicit CsvWriter(std::ostream& out);

    void row(const std::vector<std::string>& fields);

private:
    std::ostream& out_;
};

// Writes rows (the first one the header) to file, replacing it; false when it cannot be
// written (nothing is left behind half written: a temporary file is renamed over it).
bool WriteCsvFile(const std::filesystem::path& file, const std::vector<std::vector<std::string>>& rows);

} // namespace vemto
