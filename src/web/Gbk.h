#pragma once

#include <string>
#include <string_view>

namespace vemto {

// Conversion between the marketplace's GBK bytes and the UTF-8 text of the rest of the program.
// Bytes that are no GBK character become U+FFFD and the text after them is kept; characters
// that GBK cannot express become "?". The same on every system: iconv's GBK on Linux
// (GbkPosix.cpp), code page 936 on Windows (GbkWindows.cpp), which is told to agree with it.
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

// True when byte is the first byte of a two-byte GBK character, provided a trail byte follows.
inline bool IsGbkLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}
// True when byte can stand second in a two-byte GBK character.
inline bool IsGbkTrailByte(unsigned char byte) {
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

} // namespace vemto
