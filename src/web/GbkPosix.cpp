#include "web/Gbk.h"

#include "web/Utf8Sequence.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace vemto {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// One iconv conversion direction. iconv descriptors keep state and are not to be shared
// between threads, so every thread keeps its own pair (see Converter()).
class IconvConverter {
public:
    IconvConverter(const char* to, const char* from, std::string_view replacement)
        : descriptor_(iconv_open(to, from)), replacement_(replacement) {
        if (descriptor_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
        }
    }
    ~IconvConverter() { iconv_close(descriptor_); }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    // Converts text; a sequence that cannot be converted is replaced by the replacement
    // text and skipped by skipInvalid(position) bytes.
    template <typename Skip> std::string convert(std::string_view text, Skip skipInvalid) {
        iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
        std::string out(text.size() * 2 + 16, '\0');
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        std::size_t written = 0;
        while (inLeft > 0) {
            char* outPtr = out.data() + written;
            std::size_t outLeft = out.size() - written;
            const std::size_t result = iconv(descriptor_, &in, &inLeft, &outPtr, &outLeft);
            written = out.size() - outLeft;
            if (result != static_cast<std::size_t>(-1)) {
                break;
            }
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL (a sequence cut off at the end): replace and go on after it.
            const std::size_t skip = std::min(inLeft, skipInvalid(std::string_view(in, inLeft)));
            in += skip;
            inLeft -= skip;
            out.resize(std::max(out.size(), written + replacement_.size() + inLeft * 2 + 16));
            out.replace(written, replacement_.size(), replacement_);
            written += replacement_.size();
            iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(written);
        return out;
    }

private:
    iconv_t descriptor_;
    std::string replacement_;
};

IconvConverter& GbkDecoder() {
    thread_local IconvConverter decoder("UTF-8", "GBK", kReplacementCharacter);
    return decoder;
}

IconvConverter& GbkEncoder() {
    thread_local IconvConverter encoder("GBK", "UTF-8", "?");
    return encoder;
}

} // namespace

std::string GbkToUtf8(std::string_view gbk) {
    // Skip what the page scanners count as one character: a lead byte with a trail byte
    // after it is one (unassigned) character, any other byte stands alone.
    return GbkDecoder().convert(gbk, [](std::string_view rest) {
        const bool pair = rest.size() >= 2 && IsGbkLeadByte(static_cast<unsigned char>(rest[0])) &&
                          IsGbkTrailByte(static_cast<unsigned char>(rest[1]));
        return std::size_t{pair ? 2u : 1u};
    });
}

std::string Utf8ToGbk(std::string_view utf8) {
    return GbkEncoder().convert(utf8, Utf8SequenceLength);
}

} // namespace vemto
