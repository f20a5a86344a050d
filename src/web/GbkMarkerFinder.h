#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vemto {

// A marker (GBK bytes made of whole characters) prepared once for many searches: its bytes
// and a Horspool skip table. memmem builds its tables again on every call, which costs more
// than the search itself over the few hundred bytes between two markers of a list page.
// A search compares at most the marker's length per byte of text: linear for a fixed marker.
class GbkMarker {
public:
    explicit GbkMarker(std::string_view bytes);

    std::size_t size() const { return bytes_.size(); }

    // The first occurrence of the bytes in [begin, end), any position; nullptr when none.
    const char* search(const char* begin, const char* end) const;

private:
    std::string bytes_;
    std::array<std::uint8_t, 256> skip_{}; // how far the last compared byte lets the window move
};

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
    std::size_t find(const GbkMarker& marker, std::size_t from, std::size_t to = npos);
    bool contains(const GbkMarker& marker, std::size_t from, std::size_t to = npos) {
        return find(marker, from, to) != npos;
    }
    // The same for a marker looked for once or twice.
    std::size_t find(std::string_view marker, std::size_t from, std::size_t to = npos) {
        return find(GbkMarker(marker), from, to);
    }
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
