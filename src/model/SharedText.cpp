/*
 * Keeps the counter, the size and the characters of a text in one allocated block, which the last
 * copy to let go frees. An empty text has no block.
 */
#include "model/SharedText.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace vemto {

SharedText::SharedText(std::string_view text) {
    if (text.empty()) {
        return;
    }
    // The characters follow the header directly, with no terminating zero, so readers must use
    // size().
    void* memory = ::operator new(offsetof(Block, text) + text.size());
    block_ = static_cast<Block*>(memory);
    new (&block_->references) std::atomic<std::uint32_t>(1);
    block_->size = static_cast<std::uint32_t>(text.size());
    std::memcpy(block_->text, text.data(), text.size());
}

SharedText::SharedText(const SharedText& other) noexcept : block_(other.block_) {
    if (block_) {
        block_->references.fetch_add(1, std::memory_order_relaxed);
    }
}

SharedText& SharedText::operator=(const SharedText& other) noexcept {
    // Counted up before release(): in a self-assignment of the only copy the count goes 1, 2, 1
    // and the block survives.
    if (other.block_) {
        other.block_->references.fetch_add(1, std::memory_order_relaxed);
    }
    release();
    block_ = other.block_;
    return *this;
}

SharedText& SharedText::operator=(SharedText&& other) noexcept {
    if (this != &other) {
        release();
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

void SharedText::release() noexcept {
    if (block_ && block_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block_->references.~atomic();
        ::operator delete(block_);
    }
    block_ = nullptr;
}

} // namespace vemto
