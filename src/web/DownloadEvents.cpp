/*
 * Builds the Chinese texts for a listing that ends early or is empty, from the counts and names
 * handed in, keeping no state.
 */
#include "web/DownloadEvents.h"

namespace vemto {

// Both counts become signed before the subtraction, so more listed than published gives a negative
// difference instead of wrapping; 120 published and 118 listed give 2.
std::string ShortListingMessage(int published, std::size_t listed) {
    return "商品列表已到末尾：已发布 " + std::to_string(published) + " 条，列表中只有 " +
           std::to_string(listed) + " 条，已保存这 " + std::to_string(listed) + " 条（相差 " +
           std::to_string(static_cast<long long>(published) - static_cast<long long>(listed)) + " 条）";
}

std::string ShortPageMessage(int page, int pages, std::size_t listed) {
    return "商品列表第 " + std::to_string(page) + " 页（共 " + std::to_string(pages) + " 页）只有 " +
           std::to_string(listed) + " 条信息，列表未读完";
}

std::string EmptyListingQuestion(const std::string& userName, std::size_t storedOffers) {
    return "商品列表中没有任何信息。继续将删除用户 " + userName + " 的全部 " + std::to_string(storedOffers) +
           " 条本地信息及其定制时间，确定吗？";
}

std::string EmptyListingKeptMessage(const std::string& userName, std::size_t storedOffers) {
    return "商品列表中没有任何信息，用户 " + userName + " 的 " + std::to_string(storedOffers) +
           " 条本地信息保持不变";
}

} // namespace vemto
