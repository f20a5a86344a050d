#include "web/Gbk.h"

#include "web/Utf8Sequence.h"

#include <algorithm>
#include <optional>
#include <windows.h>

namespace vemto {

namespace {

// Windows' GBK. It agrees with glibc's GBK (the Linux build) on every byte but one group: code
// page 936 maps GBK's user-defined areas (0xAAA1.., 0xF8A1.., 0xA140..) to the Private Use Area,
// which glibc refuses. Those are refused here too, both ways, so a page reads the same on both.
constexpr UINT kGbkCodePage = 936;
constexpr wchar_t kReplacementCharacter = 0xFFFD;

bool IsPrivateUse(char32_t c) {
    return c >= 0xE000 && c <= 0xF8FF;
}

// Length of the GBK character that starts text: a lead byte with a trail byte after it is one
// character, any other byte stands alone (as GbkPosix.cpp and the page scanners count).
std::size_t GbkCharacterLength(std::string_view text) {
    const bool pair = text.size() >= 2 && IsGbkLeadByte(static_cast<unsigned char>(text[0])) &&
                      IsGbkTrailByte(static_cast<unsigned char>(text[1]));
    return pair ? 2 : 1;
}

// The UTF-16 of GBK bytes, or nothing when the code page refuses any byte of them.
std::optional<std::wstring> DecodeStrictly(std::string_view gbk) {
    const int inLength = static_cast<int>(gbk.size());
    std::wstring wide(gbk.size(), L'\0'); // never more units than bytes
    const int length = MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(), inLength,
                                           wide.data(), static_cast<int>(wide.size()));
    if (length <= 0) {
        return std::nullopt;
    }
    wide.resize(static_cast<std::size_t>(length));
    return wide;
}

std::string WideToUtf8(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int inLength = static_cast<int>(wide.size());
    std::string out(static_cast<std::size_t>(
                        WideCharToMultiByte(CP_UTF8, 0, wide.data(), inLength, nullptr, 0, nullptr, nullptr)),
                    '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), inLength, out.data(), static_cast<int>(out.size()), nullptr,
                        nullptr);
    return out;
}

// Decodes one character at a time: the slow way, for a stretch with a refused byte in it.
std::wstring DecodeByCharacter(std::string_view gbk) {
    std::wstring wide;
    while (!gbk.empty()) {
        const std::size_t length = GbkCharacterLength(gbk);
        const auto character = DecodeStrictly(gbk.substr(0, length));
        wide += character && character->size() == 1 ? *character : std::wstring(1, kReplacementCharacter);
        gbk.remove_prefix(length);
    }
    return wide;
}

// Code point of the UTF-8 sequence of length (2 to 4) bytes at text, or nothing when invalid
// (cut short, overlong, a surrogate).
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t length) {
    const auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(text[i]);
    };
    const unsigned char lead = byte(0);
    const std::size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (length != expected) {
        return std::nullopt;
    }
    // The second byte's range excludes overlong forms, surrogates and code points past U+10FFFF.
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (byte(1) < low || byte(1) > high) {
        return std::nullopt;
    }
    char32_t c = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        c = (c << 6) | (byte(i) & 0x3F);
    }
    return c;
}

// The GBK bytes of one code point, or "?" when GBK has no such character.
std::string EncodeCharacter(char32_t c) {
    if (IsPrivateUse(c) || c > 0xFFFF) { // GBK has nothing beyond the first plane
        return "?";
    }
    const wchar_t wide = static_cast<wchar_t>(c);
    char bytes[4];
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, sizeof bytes,
                                           "?", &usedDefault);
    return length <= 0 || usedDefault ? "?" : std::string(bytes, static_cast<std::size_t>(length));
}

} // namespace

std::string GbkToUtf8(std::string_view gbk) {
    std::wstring wide = DecodeStrictly(gbk).value_or(std::wstring());
    if (wide.empty() && !gbk.empty()) {
        wide = DecodeByCharacter(gbk);
    }
    for (wchar_t& unit : wide) {
        if (IsPrivateUse(unit)) {
            unit = kReplacementCharacter;
        }
    }
    return WideToUtf8(wide);
}

std::string Utf8ToGbk(std::string_view utf8) {
    std::string gbk;
    gbk.reserve(utf8.size());
    while (!utf8.empty()) {
        const auto lead = static_cast<unsigned char>(utf8[0]);
        if (lead < 0x80) {
            gbk += static_cast<char>(lead);
            utf8.remove_prefix(1);
            continue;
        }
        const std::size_t length = Utf8SequenceLength(utf8);
        const auto c = length >= 2 ? DecodeUtf8(utf8, length) : std::nullopt;
        // A code point, or "?" for the bytes that look like one invalid sequence.
        gbk += c ? EncodeCharacter(*c) : "?";
        utf8.remove_prefix(length);
    }
    return gbk;
}

} // namespace vemto
