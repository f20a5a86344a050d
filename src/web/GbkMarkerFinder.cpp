#include "web/GbkMarkerFinder.h"

#include "web/Gbk.h"

#include <algorithm>
#include <cstring>

namespace vemto {

namespace {

// A move of the search window, capped to fit the table: a shorter move is never wrong.
std::uint8_t WindowMove(std::size_t distance) {
    return static_cast<std::uint8_t>(std::min<std::size_t>(distance, 255));
}

} // namespace

GbkMarker::GbkMarker(std::string_view bytes) : bytes_(bytes) {
    // Under the window's last byte, a byte that is not in the marker (before its last place)
    // lets the window move past it; one that is, up to its last place in the marker.
    const std::size_t size = bytes_.size();
    skip_.fill(WindowMove(size));
    for (std::size_t i = 0; i + 1 < size; ++i) {
        skip_[static_cast<unsigned char>(bytes_[i])] = WindowMove(size - 1 - i);
    }
}

const char* GbkMarker::search(const char* begin, const char* end) const {
    const std::size_t size = bytes_.size();
    const auto length = static_cast<std::size_t>(end - begin);
    if (size == 0 || length < size) {
        return nullptr;
    }
    const char* const marker = bytes_.data();
    const char lastByte = marker[size - 1];
    // last is the window's last byte: the window is [last - size + 1, last].
    for (std::size_t last = size - 1; last < length; last += skip_[static_cast<unsigned char>(begin[last])]) {
        if (begin[last] == lastByte && std::memcmp(begin + last - (size - 1), marker, size - 1) == 0) {
            return begin + last - (size - 1);
        }
    }
    return nullptr;
}

std::size_t GbkMarkerFinder::find(const GbkMarker& marker, std::size_t from, std::size_t to) {
    to = std::min(to, text_.size());
    if (marker.size() == 0 || from > to || to - from < marker.size()) {
        return npos;
    }
    const char* const base = text_.data();
    std::size_t start = from;
    while (to - start >= marker.size()) {
        const char* hit = marker.search(base + start, base + to);
        if (!hit) {
            return npos;
        }
        const auto candidate = static_cast<std::size_t>(hit - base);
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
