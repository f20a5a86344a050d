#pragma once

#include "store/LocalStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// The minute and second publish rules in their stored form: values 0 to 59, each written "%d ",
// in ascending order. A minute value 0-9 stands for every minute ending in that digit, 10-59 for
// that minute only; a second value for that second. Both texts are empty until rules are saved.
struct PublishRules {
    std::string minuteRule;
    std::string secondRule;
};

// The values of a rule text: each token is the text up to the next space, read as a decimal
// integer (no digits reads as 0); the walk stops where no further space follows.
std::vector<int> ReadRuleValues(std::string_view ruleText);

// Replaces the stored rules: tbl_advset is emptied and gets one row with both texts.
// Throws StoreError with the driver's text.
void SavePublishRules(LocalStore& store, const PublishRules& rules);

} // namespace vemto
