#include "schedule/RuleValues.h"

#include <algorithm>
#include <climits>

namespace vemto {

namespace {

// A token's decimal value as the C library reads it: optional sign, then digits; saturated so a
// long run of digits stays out of range instead of overflowing.
int DecimalValue(std::string_view token) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) {
        negative = token[pos] == '-';
        ++pos;
    }
    long long value = 0;
    for (; pos < token.size() && token[pos] >= '0' && token[pos] <= '9'; ++pos) {
        value = std::min<long long>(value * 10 + (token[pos] - '0'), INT_MAX);
    }
    return static_cast<int>(negative ? -value : value);
}

} // namespace

std::vector<int> ReadRuleValues(std::string_view ruleText) {
    std::vector<int> values;
    std::size_t from = 0;
    for (std::size_t space = ruleText.find(' '); space != std::string_view::npos;
         space = ruleText.find(' ', from)) {
        values.push_back(DecimalValue(ruleText.substr(from, space - from)));
        from = space + 1;
    }
    return values;
}

} // namespace vemto
