#include "web/ResolveLocation.h"

#include <algorithm>
#include <string_view>

namespace vemto {

namespace {

constexpr std::string_view kParent = "../";

// Position of the n-th (from 1) occurrence of c in text, or npos.
std::size_t NthPosition(const std::string& text, char c, std::size_t n) {
    std::size_t position = std::string::npos;
    for (std::size_t i = 0; i < n; ++i) {
        position = text.find(c, position == std::string::npos ? 0 : position + 1);
        if (position == std::string::npos) {
            break;
        }
    }
    return position;
}

// Removes every "../" that location holds (in one pass, left to right) and returns how many.
std::size_t RemoveParentSteps(std::string& location) {
    std::string rest;
    std::size_t count = 0;
    std::size_t from = 0;
    for (std::size_t at = location.find(kParent); at != std::string::npos;
         at = location.find(kParent, from)) {
        // What is joined here is not searched again: "..././x" loses one "../" and becomes "../x",
        // with a count of 1.
        rest.append(location, from, at - from);
        from = at + kParent.size();
        ++count;
    }
    rest.append(location, from);
    location = std::move(rest);
    return count;
}

} // namespace

std::string ResolveLocation(std::string base, std::string location) {
    if (base.size() < 8 || base.find('/', 8) == std::string::npos) {
        base += '/';
    }
    const bool rooted = !location.empty() && location.front() == '/';
    if (!rooted && location.find(kParent) != std::string::npos) {
        const std::size_t steps = RemoveParentSteps(location);
        const auto slashes = static_cast<std::size_t>(std::count(base.begin(), base.end(), '/'));
        const std::size_t keep = std::max<std::size_t>(slashes > steps ? slashes - steps : 0, 3);
        const std::size_t cut = NthPosition(base, '/', keep);
        if (cut != std::string::npos) {
            base.erase(cut + 1);
        }
        if (base.back() != '/') {
            base += '/';
        }
        return base + location;
    }
    if (rooted) {
        const std::size_t third = NthPosition(base, '/', 3);
        // The third slash goes as well, because location brings its own.
        if (third != std::string::npos) {
            base.erase(third);
        }
        return base + location;
    }
    const std::size_t last = base.rfind('/');
    if (last != std::string::npos && last >= 1) {
        base.erase(last + 1);
    }
    return base + location;
}

} // namespace vemto
