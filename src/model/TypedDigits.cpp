/*
 * Scans UTF-8 text once from left to right, swapping each three-byte full-width digit or
 * ideographic space for one ASCII character and copying other bytes singly.
 */
#include "model/TypedDigits.h"

namespace vemto {

namespace {

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

// The ASCII digit of a full-width digit (EF BC 90..99) at text[at], or 0.
char FullWidthDigit(std::string_view text, std::size_t at) {
    // The length check keeps a sequence cut off at the end from being read past it.
    if (at + 2 < text.size() && static_cast<unsigned char>(text[at]) == 0xEF &&
        static_cast<unsigned char>(text[at + 1]) == 0xBC) {
        const auto last = static_cast<unsigned char>(text[at + 2]);
        if (last >= 0x90 && last <= 0x99) {
            // EF BC 95 gives 0x95 - 0x90 = 5, so '5'.
            return static_cast<char>('0' + (last - 0x90));
        }
    }
    return 0;
}

} // namespace

std::string WithAsciiDigits(std::string_view typed) {
    std::string ascii;
    ascii.reserve(typed.size());
    for (std::size_t at = 0; at < typed.size();) {
        // Even the digit '0' is a nonzero char, so 0 can mean "no digit".
        if (const char digit = FullWidthDigit(typed, at)) {
            ascii += digit;
            at += 3;
        } else if (typed.substr(at, kIdeographicSpace.size()) == kIdeographicSpace) {
            ascii += ' ';
            at += kIdeographicSpace.size();
        } else {
            ascii += typed[at++];
        }
    }
    return ascii;
}

} // namespace vemto
