#pragma once

#include <string>
#include <string_view>

namespace vemto {

// Typed text with the full-width digits "０".."９" of a Chinese input method as ASCII digits and
// its ideographic spaces as ASCII spaces; everything else stays as it is.
std::string WithAsciiDigits(std::string_view typed);

} // namespace vemto
