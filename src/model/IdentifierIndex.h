#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace vemto {

// The positions of a sequence of offers found by offer identifier in constant time, for lists and
// plans of a million offers: open addressing over positions, at most half full, 4 bytes a slot
// and no allocation per offer.
class IdentifierIndex {
public:
    // Indexes positions 0 .. count-1; gidOf(position) is the identifier at a position. Of the
    // positions with the same identifier, a lower one is found first.
    template <class GidOf> void build(std::size_t count, GidOf gidOf) {
        slots_.assign(std::bit_ceil(count * 2 + 2), kEmpty);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t position = 0; position < count; ++position) {
            // Linear probing keeps the positions of one identifier in order along their path.
            std::size_t slot = home(gidOf(position));
            while (slots_[slot] != kEmpty) {
                slot = (slot + 1) & mask;
            }
            slots_[slot] = static_cast<std::uint32_t>(position);
        }
    }

    void clear() { slots_.clear(); }

    // The first position that may hold gid for which matches(position) holds; matches compares
    // the identifier itself, since positions of other identifiers share the path.
    template <class Matches> std::optional<std::size_t> find(std::string_view gid, Matches matches) const {
        if (slots_.empty()) {
            return std::nullopt;
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = home(gid); slots_[slot] != kEmpty; slot = (slot + 1) & mask) {
            if (matches(std::size_t{slots_[slot]})) {
                return slots_[slot];
            }
        }
        return std::nullopt;
    }

    // Calls each(position) for every position on gid's path: those holding gid are all among them,
    // so each compares the identifier itself (an offer listed twice has two positions).
    template <class Each> void forEachOnPath(std::string_view gid, Each each) const {
        if (slots_.empty()) {
            return;
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = home(gid); slots_[slot] != kEmpty; slot = (slot + 1) & mask) {
            each(std::size_t{slots_[slot]});
        }
    }

private:
    static constexpr std::uint32_t kEmpty = UINT32_MAX;

    std::size_t home(std::string_view gid) const {
        return std::hash<std::string_view>{}(gid) & (slots_.size() - 1);
    }

    std::vector<std::uint32_t> slots_;
};

} // namespace vemto
