/*
 * Writes CSV rows through a buffer and puts a finished file in place of the old one. Rows gather
 * in pending_ and go to the stream in large pieces, the rest when the writer is destroyed.
 */
#include "app/CsvWriter.h"

#include <algorithm>
#include <fstream>

namespace vemto {

void AppendCsvField(std::string& out, std::string_view text) {
    // A loop of its own: find_first_of looks for each of the characters in turn.
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; })) {
        out += text;
        return;
    }
    // A quote inside the field is doubled: a"b becomes "a""b".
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

namespace {
constexpr std::size_t kFlushSize = 64 * 1024;
} // namespace

CsvWriter::CsvWriter(std::ostream& out) : out_(out) {
    // The buffer is flushed only after a whole row, so it needs room beyond the flush size.
    pending_.reserve(2 * kFlushSize);
    // The UTF-8 byte order mark, by which Excel recognizes the encoding.
    pending_ = "\xEF\xBB\xBF";
}

CsvWriter::~CsvWriter() {
    flush();
}

void CsvWriter::row(std::initializer_list<std::string_view> fields) {
    addRow(fields);
}

void CsvWriter::row(const std::vector<std::string>& fields) {
    addRow(fields);
}

template <typename Fields> void CsvWriter::addRow(const Fields& fields) {
    bool first = true;
    for (const std::string_view text : fields) {
        if (!first) {
            pending_ += ',';
        }
        AppendCsvField(pending_, text);
        first = false;
    }
    pending_ += "\r\n";
    if (pending_.size() >= kFlushSize) {
        flush();
    }
}

void CsvWriter::flush() {
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
}

bool WriteCsvFile(const std::filesystem::path& file, const std::function<void(CsvWriter&)>& writeRows) {
    std::filesystem::path temporary = file;
    temporary += ".part";
    {
        // Binary mode keeps Windows from turning each "\r\n" into "\r\r\n".
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        {
            // The inner block destroys the writer first, so its last rows reach the stream before
            // the check for errors.
            CsvWriter csv(out);
            writeRows(csv);
        }
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    // The stream is closed by now, as Windows may refuse to rename an open file. Until this step
    // the old file is untouched.
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace vemto
