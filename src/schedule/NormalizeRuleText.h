#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemto {

enum class RuleKind { Minute, Second };

inline constexpr std::string_view kRuleCharacterMessage =
    "不允许输入字符：请输入 0–59 的数字，用空格隔开，例如 0 15 30 45";
inline constexpr std::string_view kMinuteRangeMessage = "输入的分钟不正确，范围应该在0–59之间";
inline constexpr std::string_view kSecondRangeMessage = "输入的秒钟不正确，范围应该在0–59之间";
// A two-digit minute that a one-digit one already stands for (5 stands for 05, 15 ... 55).
std::string CoveredMinutesMessage(std::string_view coveredMinutes);

// Turns a typed rule (full-width digits and spaces as ASCII ones) into its stored form in workingText: values
// separated by spaces, repeats of the same written form dropped, sorted, each written "%d "; an empty entry
// is the value 0. Returns the failure message instead:
//  - a character other than a digit or a space: workingText keeps its value;
//  - a value of 60 or more: workingText holds the typed text with runs of spaces made one,
//    trimmed, and one space appended;
//  - a minute rule with a two-digit value whose last digit is one of its one-digit values (which
//    stands for every minute ending in that digit): no value is dropped without a word, the
//    seller is asked to remove it; workingText holds the sorted values.
std::optional<std::string> NormalizeRuleText(std::string_view typed, RuleKind kind, std::string& workingText);

} // namespace vemto
