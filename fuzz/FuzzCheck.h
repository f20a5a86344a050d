#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vemto::fuzz {

// Stops the fuzzer with a crash report when a property of the code under test does not hold.
inline void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

// True when text is well-formed UTF-8 (what every text leaving the web layer must be).
inline bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// Splits the fuzzer's input into its first lines (without their line feeds) and the rest.
struct InputLines {
    std::string_view data;

    // The next line; the whole rest when no line feed is left.
    std::string_view next() {
        const std::size_t end = data.find('\n');
        const std::string_view line = data.substr(0, end);
        data = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);
        return line;
    }
};

// The leading decimal digits of text, saturated at limit.
inline std::size_t SmallNumber(std::string_view text, std::size_t limit) {
    std::size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + static_cast<std::size_t>(c - '0');
        if (value >= limit) {
            return limit;
        }
    }
    return value;
}

} // namespace vemto::fuzz
