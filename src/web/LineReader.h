#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vemto {

// Turns a response body, arriving in pieces, into the page text the scrapers read: every
// carriage return dropped, every blank and tab removed, each line ended by CR LF.
class LineReader {
public:
    explicit LineReader(std::string& page) : page_(page), lineStart_(page.size()) {}

    // Reads a piece of the body; its bytes go to the page as they come.
    void feed(std::string_view bytes);
    // The body has ended: a last line without a line feed still counts.
    void finish();
    // The body broke off: the page keeps the complete lines only.
    void abandon();

private:
    std::string& page_;
    std::size_t lineStart_;    // where the line being read begins in the page
    bool linePending_ = false; // a line has begun (blanks count) and has no line feed yet
};

} // namespace vemto
