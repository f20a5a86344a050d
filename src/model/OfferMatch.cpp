/*
 * Applies an offer filter to offers in memory. The constructor prepares the title texts once, so
 * each offer costs only comparisons. matches() does not look at the account, so callers ask
 * takesAccount() first.
 */
#include "model/OfferMatch.h"

#include <algorithm>

namespace vemto {

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A text of nothing but white space becomes unset, so it filters nothing.
std::optional<std::string_view> UsedText(const std::string& text) {
    const std::string_view trimmed = TrimmedTitleText(text);
    return trimmed.empty() ? std::nullopt : std::optional<std::string_view>(trimmed);
}

} // namespace

OfferMatch::TitleText::TitleText(std::string_view text) {
    folded.reserve(text.size());
    for (const char c : text) {
        folded += LowerAscii(c);
        hasLetters = hasLetters || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
}

bool OfferMatch::TitleText::foundIn(std::string_view title) const {
    if (!hasLetters) {
        // Without letters, folding changed nothing, so folded is still the text as given and a
        // byte search is enough.
        return title.find(folded) != std::string_view::npos;
    }
    // Only the title's side is folded here, since the constructor has already lowered the text's
    // letters.
    return std::search(title.begin(), title.end(), folded.begin(), folded.end(),
                       [](char inTitle, char inText) { return LowerAscii(inTitle) == inText; }) !=
           title.end();
}

OfferMatch::OfferMatch(const OfferFilter& filter) : userName_(filter.userName), category_(filter.category) {
    if (const auto contains = UsedText(filter.titleContains)) {
        // TitleText copies the view's characters, so the filter need not outlive this object.
        contains_.emplace(*contains);
    }
    if (const auto excludes = UsedText(filter.titleExcludes)) {
        excludes_.emplace(*excludes);
    }
}

bool OfferMatch::takesAccount(std::string_view userName) const {
    return !userName_ || *userName_ == userName;
}

bool OfferMatch::matches(const OfferRecord& offer) const {
    return (!category_ || offer.gtype == *category_) && (!contains_ || contains_->foundIn(offer.gname)) &&
           (!excludes_ || !excludes_->foundIn(offer.gname));
}

} // namespace vemto
