/*
 * Checks the text rules that redirects rest on: finding the Location header, turning its value
 * into a full address, and deciding whether an address may be requested. These are functions on
 * strings, so no server is needed. The expected values are the exact strings built, quirks
 * included, and RedirectTarget differs from ResolveLocation in that it is also tested with
 * locations that bring their own scheme.
 */
#include "web/ResolveLocation.h"

#include "web/Redirects.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

struct ResolveCase {
    std::string base;
    std::string location;
    std::string expected;
};

TEST(ResolveLocationTest, ResolvesRelativeTargets) {
    const std::string base = "http://h.cn/a/b/c.htm";
    // The base is cut after its last "/" and goes up one directory for each "../" in the location.
    // For "a/../x.htm" that turns /a/b/ into /a/, and the rest, "a/x.htm", is added to give
    // /a/a/x.htm. The last "/" may lie in the query, so a base ending in "?q=1/2" is cut after
    // "?q=1/". A location that begins with "/" replaces everything after the host and port.
    const std::vector<ResolveCase> cases = {
        {base, "../x.htm", "http://h.cn/a/x.htm"},
        {base, "../../x.htm", "http://h.cn/x.htm"},
        {base, "/x.htm", "http://h.cn/x.htm"},
        {base, "x.htm", "http://h.cn/a/b/x.htm"},
        {base, "a/../x.htm", "http://h.cn/a/a/x.htm"},    // every "../" counts, wherever it stands
        {base, "../../../../x.htm", "http://h.cn/x.htm"}, // never above the host
        {base + "?q=1/2", "x.htm", "http://h.cn/a/b/c.htm?q=1/x.htm"},
        {"http://h.cn", "x.htm", "http://h.cn/x.htm"}, // a bare host gains its "/"
        {"http://h.cn", "/x.htm", "http://h.cn/x.htm"},
        {"http://h.cn:8080/a/b.htm", "/x.htm", "http://h.cn:8080/x.htm"},
        {"http://h.cn/", "../x.htm", "http://h.cn/x.htm"},
        {"http://h", "x", "http://h/x"},
    };
    for (const ResolveCase& c : cases) {
        EXPECT_EQ(ResolveLocation(c.base, c.location), c.expected) << c.base << " + " << c.location;
    }
}

TEST(ResolveLocationTest, TargetsWithASchemeAreAbsolute) {
    const std::string base = "http://h.cn/a/b/c.htm";
    // A scheme counts only at the start, in either case, and the location is then returned letter
    // for letter. An address inside a query leaves the location relative.
    const std::vector<ResolveCase> cases = {
        {base, "http://other.cn/x.htm", "http://other.cn/x.htm"},
        {base, "https://other.cn/x.htm", "https://other.cn/x.htm"},
        {base, "HTTP://other.cn/x", "HTTP://other.cn/x"},
        {base, "ftp://other.cn/x", "ftp://other.cn/x"}, // absolute, and refused when requested
        {base, "x.htm?back=http://other.cn/", "http://h.cn/a/b/x.htm?back=http://other.cn/"},
        {base, "/go?to=http://other.cn/", "http://h.cn/go?to=http://other.cn/"},
    };
    for (const ResolveCase& c : cases) {
        EXPECT_EQ(RedirectTarget(c.base, c.location), c.expected) << c.location;
    }
}

TEST(ResolveLocationTest, FindsTheLocationHeaderOnly) {
    struct Case {
        std::string headers;
        std::optional<std::string> location;
    };
    // The name has to begin its line and matches in any case, and blanks around the value are cut.
    // A header with an empty value gives the same result as no header.
    const std::vector<Case> cases = {
        {"HTTP/1.1 302 Found\r\nLocation: /x.htm\r\n\r\n", "/x.htm"},
        {"HTTP/1.1 302 Found\r\nContent-Location: /wrong.htm\r\nLocation: /right.htm\r\n\r\n", "/right.htm"},
        {"HTTP/1.1 302 Found\r\nlocation:/lower.htm \r\n\r\n", "/lower.htm"},
        {"HTTP/1.1 302 Found\r\nLOCATION:   \t/x\r\n\r\n", "/x"},
        {"HTTP/1.1 302 Found\r\nContent-Location: /only.htm\r\n\r\n", std::nullopt},
        {"HTTP/1.1 302 Found\r\nX-Note: Location: /x\r\n\r\n", std::nullopt},
        {"HTTP/1.1 302 Found\r\nLocation: \r\n\r\n", std::nullopt},
    };
    for (const Case& c : cases) {
        // Printed through PrintToString so that the line ends show as escapes in a failure
        // message.
        EXPECT_EQ(FindLocationHeader(c.headers), c.location) << testing::PrintToString(c.headers);
    }
}

TEST(ResolveLocationTest, OnlyWebAddressesAreRequested) {
    EXPECT_TRUE(IsWebUrl("http://127.0.0.1:8080/a?b=c"));
    EXPECT_TRUE(IsWebUrl("https://h.cn/"));
    EXPECT_TRUE(IsWebUrl("HTTP://h.cn"));
    EXPECT_FALSE(IsWebUrl("ftp://h.cn/file"));
    EXPECT_FALSE(IsWebUrl("file:///etc/passwd"));
    EXPECT_FALSE(IsWebUrl("h.cn/x"));
    // The scheme alone is not enough: a host has to follow it.
    EXPECT_FALSE(IsWebUrl("http://"));
    EXPECT_FALSE(IsWebUrl(""));
}

} // namespace
} // namespace vemto
