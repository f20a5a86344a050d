#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace vemto {

// An unchangeable UTF-8 text that every copy shares: a copy costs a counter, not the text. Offers
// hold their title, category and account name this way, so that the offer list's copy of a
// million offers adds no text, and the offers of one account share one name. Copies may live on
// different threads.
class SharedText {
public:
    SharedText() = default;
    SharedText(std::string_view text); // NOLINT(google-explicit-constructor): a text like any other
    SharedText(const std::string& text) : SharedText(std::string_view(text)) {}
    SharedText(const char* text) : SharedText(std::string_view(text)) {}
    SharedText(const SharedText& other) noexcept;
    SharedText(SharedText&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    SharedText& operator=(const SharedText& other) noexcept;
    SharedText& operator=(SharedText&& other) noexcept;
    ~SharedText() { release(); }

    std::string_view view() const {
        return block_ ? std::string_view(block_->text, block_->size) : std::string_view();
    }
    operator std::string_view() const { return view(); } // NOLINT(google-explicit-constructor)
    std::string str() const { return std::string(view()); }
    const char* data() const { return view().data(); }
    std::size_t size() const { return block_ ? block_->size : 0; }
    bool empty() const { return size() == 0; }

    // One comparison, with anything that reads as a text (a SharedText among them).
    friend bool operator==(const SharedText& a, std::string_view b) { return a.view() == b; }
    friend auto operator<=>(const SharedText& a, std::string_view b) { return a.view() <=> b; }

private:
    struct Block {
        std::atomic<std::uint32_t> references;
        std::uint32_t size;
        char text[1]; // size characters follow
    };

    void release() noexcept;

    Block* block_ = nullptr; // null for the empty text
};

} // namespace vemto
