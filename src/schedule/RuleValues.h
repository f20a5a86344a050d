#pragma once

#include "model/PublishRules.h"

#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// The values of a rule text: each token is the text up to the next space, read as a decimal
// integer (no digits reads as 0); the walk stops where no further space follows.
std::vector<int> ReadRuleValues(std::string_view ruleText);

} // namespace vemto
