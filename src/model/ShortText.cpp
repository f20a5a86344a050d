/*
 * Copies at most kCapacity bytes; the cut counts bytes, not characters.
 */
#include "model/ShortText.h"

#include <algorithm>

namespace vemto {

ShortText::ShortText(std::string_view text)
    : size_(static_cast<unsigned char>(std::min(text.size(), kCapacity))) {
    std::copy_n(text.data(), size_, chars_);
}

} // namespace vemto
