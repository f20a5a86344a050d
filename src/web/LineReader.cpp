/*
 * Filters body bytes straight into the caller's page, holding only the line start and a pending
 * flag between calls, so a piece may end anywhere, even between CR and LF.
 */
#include "web/LineReader.h"

namespace vemto {

void LineReader::feed(std::string_view bytes) {
    for (const char c : bytes) {
        switch (c) {
        case '\r':
            break;
        case ' ':
        case '\t':
            // A line of blanks alone adds no byte, yet finish() must still end it.
            linePending_ = true;
            break;
        case '\n':
            page_ += "\r\n";
            lineStart_ = page_.size();
            linePending_ = false;
            break;
        default:
            page_.push_back(c);
            linePending_ = true;
        }
    }
}

void LineReader::finish() {
    if (linePending_) {
        feed("\n");
    }
}

void LineReader::abandon() {
    page_.resize(lineStart_);
    linePending_ = false;
}

} // namespace vemto
