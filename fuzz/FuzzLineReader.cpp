// The fetcher's line reader: a body arriving in pieces of any size becomes the same page text.
// Input: the first byte gives the piece size and whether the body ends or breaks off.
#include "FuzzCheck.h"
#include "web/LineReader.h"

#include <cstdint>
#include <string>

namespace {

using vemto::fuzz::Check;

// The page text of a body read in one piece.
std::string ReadWhole(std::string_view body, bool completed) {
    std::string page;
    vemto::LineReader reader(page);
    reader.feed(body);
    if (completed) {
        reader.finish();
    } else {
        reader.abandon();
    }
    return page;
}

// What the page text must be, written plainly: each line without its carriage returns, blanks
// and tabs, followed by CR LF; a last line without a line feed counts only when the body ended.
std::string Expected(std::string_view body, bool completed) {
    std::string page;
    std::string line;
    bool pending = false;
    for (const char c : body) {
        if (c == '\n') {
            page += line + "\r\n";
            line.clear();
            pending = false;
        } else if (c != '\r') {
            pending = true;
            if (c != ' ' && c != '\t') {
                line.push_back(c);
            }
        }
    }
    if (completed && pending) {
        page += line + "\r\n";
    }
    return page;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t pieceSize = (data[0] & 0x7F) + 1;
    const bool completed = (data[0] & 0x80) == 0;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::string page = "kept\r\n"; // what earlier parts of the page hold stays
    vemto::LineReader reader(page);
    for (std::size_t at = 0; at < body.size(); at += pieceSize) {
        reader.feed(body.substr(at, pieceSize));
    }
    if (completed) {
        reader.finish();
    } else {
        reader.abandon();
    }

    Check(page.starts_with("kept\r\n"), "earlier text stays");
    Check(page.substr(6) == ReadWhole(body, completed), "the pieces do not matter");
    Check(page.substr(6) == Expected(body, completed), "lines without blanks, tabs and CR, ended by CR LF");
    return 0;
}
