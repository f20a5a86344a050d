/*
 * Converts between UTF-8 and GBK with the Windows API. Each direction goes through UTF-16, since
 * the API converts only between a code page and wide text.
 */
#include "GbkText.h"

#include <algorithm>
#include <windows.h>

namespace fakemarket {

namespace {

// Windows' GBK, code page 936; what it cannot convert becomes '?' (its default character).
constexpr UINT kGbkCodePage = 936;

std::wstring ToWide(std::string_view text, UINT codePage) {
    const int inLength = static_cast<int>(text.size());
    std::wstring wide(text.size(), L'\0'); // never more units than bytes
    const int length =
        MultiByteToWideChar(codePage, 0, text.data(), inLength, wide.data(), static_cast<int>(wide.size()));
    // Cuts the buffer to the units written; a result of 0, as for empty input, gives an empty
    // string.
    wide.resize(static_cast<std::size_t>(std::max(length, 0)));
    return wide;
}

std::string FromWide(std::wstring_view wide, UINT codePage) {
    const int inLength = static_cast<int>(wide.size());
    // Four bytes per unit is ample: UTF-8 needs at most three and GBK two.
    std::string text(wide.size() * 4, '\0');
    // WideCharToMultiByte fails for CP_UTF8 when a default character is passed, so it gets null
    // there.
    const char* defaultCharacter = codePage == CP_UTF8 ? nullptr : "?";
    const int length = WideCharToMultiByte(codePage, 0, wide.data(), inLength, text.data(),
                                           static_cast<int>(text.size()), defaultCharacter, nullptr);
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return text;
}

} // namespace

std::string ToGbk(std::string_view utf8) {
    return FromWide(ToWide(utf8, CP_UTF8), kGbkCodePage);
}

std::string FromGbk(std::string_view gbk) {
    return FromWide(ToWide(gbk, kGbkCodePage), CP_UTF8);
}

} // namespace fakemarket
