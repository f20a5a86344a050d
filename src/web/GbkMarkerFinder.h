#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vemto {

// Finds markers (GBK byte sequences made of whole characters) in a GBK text, never starting a
// match on the second byte of a two-byte character. A lead byte followed by a valid trail byte
// is one character; every other byte is a character of its own.
//
// The finder remembers the furthest character boundary it has established, so a page read
// from front to back costs one pass over its bytes, however many markers are looked for.
class GbkMarkerFinder {
public:
    static constexpr std::size_t npos = std::string_view::npos;

    explicit GbkMarkerFinder(std::string_view text) : text_(text) {}

    // Position of the first match of marker that starts on a character boundary at or after
    // from and ends at or before to; npos when there is none. from must be a character
    // boundary: 0, or the start or end of an earlier match.
    std::size_t find(std::string_view marker, std::size_t from, std::size_t to = npos);
    bool contains(std::string_view marker, std::size_t from, std::size_t to = npos) {
        return find(marker, from, to) != npos;
    }

    std::string_view text() const { return text_; }

private:
    bool startsCharacter(std::size_t position, std::size_t knownBoundary);

    std::string_view text_;
    std::size_t boundary_ = 0; // a position known to start a character
};

} // namespace vemto
