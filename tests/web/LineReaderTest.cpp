/*
 * Feeds bodies to a LineReader in pieces of several sizes and compares the page it appends to.
 * Spaces and tabs vanish, each line ends in CRLF, and the result must not depend on where the
 * pieces were cut.
 */
#include "web/LineReader.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

struct LineCase {
    std::string body;
    std::string page;
};

std::string Read(const std::string& body, std::size_t pieceSize) {
    std::string page;
    LineReader reader(page);
    for (std::size_t at = 0; at < body.size(); at += pieceSize) {
        reader.feed(std::string_view(body).substr(at, pieceSize));
    }
    // Completes a last line that has no line break: "last line" becomes "lastline\r\n".
    reader.finish();
    return page;
}

TEST(LineReaderTest, ShapesEveryLine) {
    const std::vector<LineCase> cases = {
        {"<div class=\"x\">\n", "<divclass=\"x\">\r\n"},
        {"a \tb c\n", "abc\r\n"},
        {"one\r\ntwo\r\n", "one\r\ntwo\r\n"},
        {"one\ntwo\n", "one\r\ntwo\r\n"},
        {"a\rb\n", "ab\r\n"},
        {"last line", "lastline\r\n"},
        {"a\n\nb", "a\r\n\r\nb\r\n"},
        {"a\n \t", "a\r\n\r\n"},
        {"", ""},
    };
    for (const LineCase& c : cases) {
        // Single bytes split "\r\n" across two feeds; the last size passes the whole body at once.
        for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{3}, c.body.size() + 1}) {
            EXPECT_EQ(Read(c.body, pieceSize), c.page)
                << testing::PrintToString(c.body) << " in pieces of " << pieceSize;
        }
    }
}

TEST(LineReaderTest, ABrokenBodyKeepsItsCompleteLinesOnly) {
    std::string page = "before\r\n";
    LineReader reader(page);
    reader.feed("line 1\nline 2\nhalf a li");
    // Drops the pending "half a li" but keeps what the page held before.
    reader.abandon();
    EXPECT_EQ(page, "before\r\nline1\r\nline2\r\n");
}

} // namespace
} // namespace vemto
