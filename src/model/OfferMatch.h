#pragma once

#include "model/OfferFilter.h"
#include "model/OfferRecord.h"

#include <optional>
#include <string>
#include <string_view>

namespace vemto {

// An OfferFilter applied to offers in memory, read as the store's search reads it: the account
// and the category compared as they are; a title text found anywhere in the title, "%" and "_" as
// themselves and ASCII letters in either case (SQL's LIKE), other characters only as themselves.
class OfferMatch {
public:
    explicit OfferMatch(const OfferFilter& filter);

    // Whether the offers of the account userName may pass at all.
    bool takesAccount(std::string_view userName) const;
    // Whether an offer of an account it takes passes: its category and title.
    bool matches(const OfferRecord& offer) const;
    // Whether every offer of an account it takes passes.
    bool takesEveryOffer() const { return !category_ && !contains_ && !excludes_; }

private:
    // A title text, its ASCII letters in lower case.
    struct TitleText {
        explicit TitleText(std::string_view text);
        bool foundIn(std::string_view title) const;

        std::string folded;
        bool hasLetters = false; // without any, a plain search of the bytes finds it
    };

    std::optional<std::string> userName_;
    std::optional<std::string> category_;
    std::optional<TitleText> contains_;
    std::optional<TitleText> excludes_;
};

} // namespace vemto
