#include "web/GbkMarkerFinder.h"

#include "web/Gbk.h"

#include <algorithm>

namespace vemto {

std::size_t GbkMarkerFinder::find(std::string_view marker, std::size_t from, std::size_t to) {
    to = std::min(to, text_.size());
    if (marker.empty() || from > to || to - from < marker.size()) {
        return npos;
    }
    // The range as a view of its own, so the search stops at to (memmem is not everywhere).
    const std::string_view range = text_.substr(0, to);
    std::size_t start = from;
    while (to - start >= marker.size()) {
        const std::size_t candidate = range.find(marker, start);
        if (candidate == std::string_view::npos) {
            return npos;
        }
        if (startsCharacter(candidate, from)) {
            return candidate;
        }
        start = candidate + 1;
    }
    return npos;
}

// Decides whether position starts a character by looking back only over the run of bytes
// that could be lead bytes: the byte before such a run always ends a character, so the run's
// length from there (or from the furthest known boundary) gives the answer by its parity.
bool GbkMarkerFinder::startsCharacter(std::size_t position, std::size_t knownBoundary) {
    const auto byteAt = [this](std::size_t i) {
        return static_cast<unsigned char>(text_[i]);
    };
    if (position == knownBoundary || position == boundary_) {
        return true;
    }
    bool starts = true;
    if (IsGbkTrailByte(byteAt(position))) {
        const std::size_t floor =
            (boundary_ >= knownBoundary && boundary_ <= position) ? boundary_ : knownBoundary;
        std::size_t runStart = position;
        while (runStart > floor && IsGbkLeadByte(byteAt(runStart - 1))) {
            --runStart;
        }
        starts = (position - runStart) % 2 == 0;
    }
    boundary_ = std::max(boundary_, starts ? position : position + 1);
    return starts;
}

} // namespace vemto
