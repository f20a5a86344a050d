#include "schedule/NormalizeRuleText.h"

#include "model/TypedDigits.h"

#include <algorithm>
#include <vector>

namespace vemto {

namespace {

constexpr int kRuleValueLimit = 60;

bool OnlyDigitsAndSpaces(std::string_view typed) {
    return std::all_of(typed.begin(), typed.end(), [](char c) { return c == ' ' || (c >= '0' && c <= '9'); });
}

std::string_view TrimSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Runs of spaces made one, trimmed, one space appended.
std::string CollapseSpaces(std::string_view typed) {
    std::string collapsed;
    for (char c : TrimSpaces(typed)) {
        if (c != ' ' || collapsed.empty() || collapsed.back() != ' ') {
            collapsed += c;
        }
    }
    return collapsed + ' ';
}

// The tokens of a text whose every token is followed by one space.
std::vector<std::string_view> Tokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t from = 0;
    for (std::size_t space = text.find(' '); space != std::string_view::npos; space = text.find(' ', from)) {
        tokens.push_back(text.substr(from, space - from));
        from = space + 1;
    }
    return tokens;
}

// A token of digits only; saturated at the limit, so any run of digits stays out of range.
int TokenValue(std::string_view token) {
    int value = 0;
    for (char c : token) {
        value = std::min(value * 10 + (c - '0'), kRuleValueLimit);
    }
    return value;
}

// The values of the distinct written forms, or nothing when one is out of range.
std::optional<std::vector<int>> DistinctValues(std::string_view working) {
    std::string seen = " ";
    std::vector<int> values;
    for (std::string_view token : Tokens(working)) {
        const std::string form = " " + std::string(token) + " ";
        if (seen.find(form) != std::string::npos) {
            continue;
        }
        const int value = TokenValue(token);
        if (value >= kRuleValueLimit) {
            return std::nullopt;
        }
        seen.append(token).append(" ");
        values.push_back(value);
    }
    return values;
}

std::string WriteValues(std::vector<int> values) {
    std::sort(values.begin(), values.end());
    std::string text;
    for (int value : values) {
        text += std::to_string(value) + ' ';
    }
    return text;
}

// A minute value 0-9 already stands for every minute ending in its digit, so a two-digit
// value ending in such a digit adds nothing: those values, "%d " each.
std::string CoveredMinutes(std::string_view working) {
    std::string oneDigit = " ";
    std::string covered;
    for (std::string_view token : Tokens(working)) {
        if (token.size() == 2 && oneDigit.find(std::string{' ', token[1], ' '}) != std::string::npos) {
            covered.append(token).append(" ");
        } else if (token.size() == 1) {
            oneDigit.append(token).append(" ");
        }
    }
    return covered;
}

} // namespace

std::optional<std::string> NormalizeRuleText(std::string_view typedText, RuleKind kind,
                                             std::string& workingText) {
    // A Chinese input method types full-width digits and spaces: they are digits and spaces.
    const std::string typed = WithAsciiDigits(typedText);
    if (!OnlyDigitsAndSpaces(typed)) {
        return std::string(kRuleCharacterMessage);
    }
    workingText = CollapseSpaces(typed);
    const auto values = DistinctValues(workingText);
    if (!values) {
        return std::string(kind == RuleKind::Minute ? kMinuteRangeMessage : kSecondRangeMessage);
    }
    workingText = WriteValues(*values);
    if (kind == RuleKind::Minute) {
        if (const std::string covered = CoveredMinutes(workingText); !covered.empty()) {
            return CoveredMinutesMessage(TrimSpaces(covered));
        }
    }
    return std::nullopt;
}

std::string CoveredMinutesMessage(std::string_view coveredMinutes) {
    return "分钟 " + std::string(coveredMinutes) +
           " 已包含在一位数的分钟里（一位数 N 表示尾数为 N 的每一分钟，如 5 表示 05、15、25、35、45、55 "
           "分），请删去";
}

} // namespace vemto
