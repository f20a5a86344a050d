#pragma once

#include <cstdint>
#include <string_view>

namespace vemto {

// A text read as a decimal integer the way the store's numbers are read: optional blanks,
// an optional sign, then the leading digits; text that is no number gives 0.
std::int64_t ToInteger(std::string_view text);

// ASCII comparison without regard to case (column and table names).
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

} // namespace vemto
