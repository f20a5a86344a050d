/*
 * Hands out one shared block for equal texts.
 */
#include "model/TextPool.h"

namespace vemto {

SharedText TextPool::text(std::string_view value) {
    if (const auto found = texts_.find(value); found != texts_.end()) {
        return found->second;
    }
    SharedText kept(value);
    // The key views the block that the stored copy keeps alive, not the caller's characters.
    texts_.emplace(kept.view(), kept);
    return kept;
}

} // namespace vemto
