#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

namespace vemto {

// A text of at most 15 bytes held inside its owner, with no allocation and half the room of a
// std::string: an offer's planned time of day ("HH:MM:SS"), kept in each of a million records and
// in each of their copies. A longer text keeps its first 15 bytes.
class ShortText {
public:
    static constexpr std::size_t kCapacity = 15;

    ShortText() = default;
    ShortText(std::string_view text); // NOLINT(google-explicit-constructor): a text like any other
    ShortText(const std::string& text) : ShortText(std::string_view(text)) {}
    ShortText(const char* text) : ShortText(std::string_view(text)) {}

    std::string_view view() const { return {chars_, size_}; }
    operator std::string_view() const { return view(); } // NOLINT(google-explicit-constructor)
    std::string str() const { return std::string(view()); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    friend bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }
    friend auto operator<=>(const ShortText& a, std::string_view b) { return a.view() <=> b; }

private:
    char chars_[kCapacity] = {};
    unsigned char size_ = 0;
};

} // namespace vemto
