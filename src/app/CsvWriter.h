#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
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
// fields separated by commas, rows ending in CR LF. The rows gather in one buffer that goes out in
// large pieces (and when the writer ends), so a million rows cost no million writes.
class CsvWriter {
public:
    explicit CsvWriter(std::ostream& out);
    ~CsvWriter();

    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    void row(std::initializer_list<std::string_view> fields);
    void row(const std::vector<std::string>& fields);
    // Writes what the buffer holds.
    void flush();

private:
    template <typename Fields> void addRow(const Fields& fields);

    std::ostream& out_;
    std::string pending_;
};

// Writes the rows that writeRows gives its writer (the first one the header) to file, replacing
// it; false when it cannot be written (nothing is left behind half written: a temporary file is
// renamed over it).
bool WriteCsvFile(const std::filesystem::path& file, const std::function<void(CsvWriter&)>& writeRows);

} // namespace vemto
