#include "web/Gbk.h"

#include "web/GbkMarkerFinder.h"

#include <gtest/gtest.h>
#include <random>

namespace vemto {
namespace {

TEST(GbkTest, ConvertsBothWays) {
    const std::string text = "不锈钢保温杯 “登录” abc 123 ￥35";
    const std::string gbk = Utf8ToGbk(text);
    EXPECT_EQ(gbk.substr(0, 2), "\xB2\xBB"); // 不
    EXPECT_EQ(GbkToUtf8(gbk), text);
    // The byte lengths the page markers rely on.
    EXPECT_EQ(Utf8ToGbk("已发布上网(").size(), 11u);
    EXPECT_EQ(Utf8ToGbk("此信息已重发，需要再次重发请在明天进行").size(), 38u);
    EXPECT_EQ(Utf8ToGbk("  一口价").size(), 8u);
}

TEST(GbkTest, BadBytesAreReplacedAndTheRestKept) {
    struct Case {
        std::string gbk;
        std::string utf8;
    };
    const std::vector<Case> cases = {
        {"abc\xFF\xD6\xD0", "abc\xEF\xBF\xBD中"},         // a byte that is no character
        {"\xD6\xD0<b>", "中<b>"},                         // nothing wrong
        {"\x81<b>", "\xEF\xBF\xBD<b>"},                   // a lead byte without its trail byte
        {"\xD6\xD0\xD6", "中\xEF\xBF\xBD"},               // cut off at the end
        {"\xA2\xA0x", "\xEF\xBF\xBDx"},                   // a pair that names no character: one replacement
        {std::string("a\0b", 3), std::string("a\0b", 3)}, // a zero byte is text too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << testing::PrintToString(c.gbk);
    }
    EXPECT_EQ(Utf8ToGbk("a\xC3(b"), "a?(b") << "invalid UTF-8";
    EXPECT_EQ(Utf8ToGbk("x😀y"), "x?y") << "a character GBK does not have";
}

// Where Windows' code page 936 and glibc's GBK part: 936 maps the user-defined areas and a few
// other pairs to the Private Use Area. Both builds read such a page as the Linux build always
// has, so an offer's title is the same text on either system.
TEST(GbkTest, ThePairsWhereCodePagesDifferReadAsOnLinux) {
    const std::string none = "\xEF\xBF\xBD";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\x80", "€"},          // the euro sign: in both
        {"\xA1\xA1", "\u3000"}, // the ideographic space: in both
        {"\xA8\x40", "\u02CA"}, // a GBK addition to GB2312: in both
        {"\xAA\xA1", none},     // user-defined area AAA1-AFFE
        {"\xF8\xA1", none},     // user-defined area F8A1-FEFE
        {"\xA1\x40", none},     // user-defined area A140-A7A0
        {"\xA6\xD9", none},     // vertical forms in 936 only
        {"\xA8\xBC", none},     // a Latin letter in 936 only
        {"\xFE\x50", none},     // a radical in 936 only
        {"\xFF", none},         // no lead byte
    };
    for (const auto& [gbk, utf8] : cases) {
        EXPECT_EQ(GbkToUtf8(gbk), utf8) << testing::PrintToString(gbk);
    }
    EXPECT_EQ(Utf8ToGbk("€"), "\x80");
    EXPECT_EQ(Utf8ToGbk("\uE000\uE7C7"), "??") << "the Private Use Area is no GBK text";
}

TEST(GbkMarkerFinderTest, MatchesOnlyOnCharacterBoundaries) {
    const std::string word = Utf8ToGbk("一口价"); // D2BB BFDA BCDB
    struct Case {
        std::string text;
        std::size_t expected;
    };
    const std::size_t none = GbkMarkerFinder::npos;
    const std::vector<Case> cases = {
        {word, 0},
        {"ab" + word, 2},
        {"\xB0" + word, none},  // B0D2 is one character: the word starts on its trail byte
        {"\xB0\xB0" + word, 2}, // two whole characters before it
        {"\x81<" + word, 2},    // a lead byte before "<" stands alone
        {"\xFF" + word, 1},     // so does a byte that is no lead byte
        {"\xB0" + word + "x" + word, word.size() + 2}, // the straddling one skipped, the next found
        {"\xD6\xD0\xD6\xD0\xB0" + word, none},         // a run of lead-range bytes counted from its start
        {"\xD6\xD0\xD6\xD0" + word, 4},
    };
    for (const Case& c : cases) {
        GbkMarkerFinder finder(c.text);
        EXPECT_EQ(finder.find(word, 0), c.expected) << testing::PrintToString(c.text);
    }
}

TEST(GbkMarkerFinderTest, ASearchKeepsInsideItsRange) {
    const std::string text = "<a>x</a><a>y</a>";
    GbkMarkerFinder finder(text);
    EXPECT_EQ(finder.find("</a>", 0, 7), GbkMarkerFinder::npos) << "ends after the range";
    EXPECT_EQ(finder.find("</a>", 0, 8), 4u);
    EXPECT_EQ(finder.find("</a>", 8), 12u);
    EXPECT_EQ(finder.find("<a>", 0), 0u) << "searching behind an earlier search";
    EXPECT_EQ(finder.find("", 0), GbkMarkerFinder::npos);
}

// The boundary tracking agrees with a plain walk from the start of the text, whatever order
// of searches the parser makes.
TEST(GbkMarkerFinderTest, AgreesWithAWalkFromTheStart) {
    std::mt19937 random(7);
    const std::string alphabet = "ab<>\xB0\xD2\xBB\xBF\xDA\xBC\xDB\x81\xFF\x80\x40";
    const std::vector<std::string> markers = {"<a", Utf8ToGbk("一口"), "\xBB\xBF", "\xDA\xBC", "b<"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int i = 0; i < 64; ++i) {
            text.push_back(alphabet[random() % alphabet.size()]);
        }
        std::vector<bool> starts(text.size() + 1, false);
        for (std::size_t i = 0; i < text.size();) {
            starts[i] = true;
            const bool pair = i + 1 < text.size() && IsGbkLeadByte(static_cast<unsigned char>(text[i])) &&
                              IsGbkTrailByte(static_cast<unsigned char>(text[i + 1]));
            i += pair ? 2 : 1;
        }
        const auto expectedFind = [&](const std::string& marker, std::size_t from) {
            for (std::size_t at = text.find(marker, from); at != std::string::npos;
                 at = text.find(marker, at + 1)) {
                if (starts[at]) {
                    return at;
                }
            }
            return std::string::npos;
        };
        GbkMarkerFinder finder(text);
        std::size_t from = 0;
        for (int search = 0; search < 12; ++search) {
            const std::string& marker = markers[random() % markers.size()];
            const std::size_t found = finder.find(marker, from);
            ASSERT_EQ(found, expectedFind(marker, from)) << testing::PrintToString(text) << " from " << from;
            // Go on from a known boundary: the start or end of the match, or back to the start.
            if (found != std::string::npos) {
                from = random() % 3 == 0 ? 0 : found + (random() % 2 ? marker.size() : 0);
            }
        }
    }
}

} // namespace
} // namespace vemto
