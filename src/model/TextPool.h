#pragma once

#include "model/SharedText.h"

#include <string_view>
#include <unordered_map>

namespace vemto {

// The texts of a reading, each kept once: the account names and categories of a million offers
// read from the store or from the marketplace are a few hundred texts, shared by their offers.
class TextPool {
public:
    SharedText text(std::string_view value);

private:
    std::unordered_map<std::string_view, SharedText> texts_; // keys view their own values
};

} // namespace vemto
