#include "app/CsvWriter.h"

#include <algorithm>

namespace vemto {

void AppendCsvField(std::string& out, std::string_view text) {
    // A loop of its own: find_first_of looks for each of the characters in turn.
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; })) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
}

std::string CsvField(std::string_view text) {
    std::string field;
    AppendCsvField(field, text);
    return field;
}

CsvWriter::CsvWriter(std::ostream& out) : out_(out) {
    out_ << "\xEF\xBB\xBF";
}

void CsvWriter::row(const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out_ << ',';
        }
        out_ << CsvField(fields[i]);
    }
    out_ << "\r\n";
}

bool WriteCsvFile(const std::filesystem::path& file, const std::vector<std::vector<std::string>>& rows) {
    std::filesystem::path temporary = file;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        CsvWriter csv(out);
        for (const auto& fields : rows) {
            csv.row(fields);
        }
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace vemto
