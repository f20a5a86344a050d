/*
 * Converts between UTF-8 and GBK with iconv, for systems that provide it. Both directions share
 * one loop that works through a fixed buffer.
 */
#include "GbkText.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace fakemarket {

namespace {

// Converts with iconv, replacing what cannot be converted by '?' byte by byte.
std::string Convert(std::string_view text, const char* to, const char* from) {
    iconv_t descriptor = iconv_open(to, from);
    if (descriptor == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("iconv cannot convert to GBK");
    }
    std::string out;
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char buffer[4096];
    // A full buffer (E2BIG) just starts another pass, since iconv has advanced in and inLeft. Any
    // other error costs one input byte and adds one '?', so the loop also ends on a sequence cut
    // off at the end.
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(descriptor, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out.push_back('?');
            ++in;
            --inLeft;
        }
    }
    iconv_close(descriptor);
    return out;
}

} // namespace

std::string ToGbk(std::string_view utf8) {
    return Convert(utf8, "GBK", "UTF-8");
}

std::string FromGbk(std::string_view gbk) {
    return Convert(gbk, "UTF-8", "GBK");
}

} // namespace fakemarket
