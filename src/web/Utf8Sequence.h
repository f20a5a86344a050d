#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace vemto {

// Length of the UTF-8 sequence that starts text (not empty), at least 1 byte (for an invalid
// byte): what one "?" of the GBK encoder stands for.
inline std::size_t Utf8SequenceLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    }
    length = std::min(length, text.size());
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return i;
        }
    }
    return length;
}

} // namespace vemto
