#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemto {

// What the offer list's search narrows the stored offers by; an empty text or an unset choice
// does not filter.
struct OfferFilter {
    std::optional<std::string> userName;
    std::optional<std::string> category;
    std::string titleContains; // trimmed of white space at both ends before use
    std::string titleExcludes; // likewise
};

// A title text of a filter as the search uses it: without the white space at both ends.
std::string_view TrimmedTitleText(std::string_view text);

} // namespace vemto
