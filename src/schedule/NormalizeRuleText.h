#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemto {

enum class RuleKind { Minute, Second };

inline constexpr std::string_view kRuleCharacterMessage = "不允许输入字符";
inline constexpr std::string_view kMinuteRangeMessage = "输入的分钟不正确，范围应该在0-60之间";
inline constexpr std::string_view kSecondRangeMessage = "输入的秒钟不正确，范围应该在0-60之间";

// Turns a typed rule into its stored form in workingText: values separated by spaces, repeats of
// the same written form dropped, sorted, each written "%d "; an empty entry is the value 0. A
// minute rule also drops a two-digit value whose last digit is one of its one-digit values.
// Returns the failure message instead:
//  - a character other than a digit or a space: workingText keeps its value;
//  - a value of 60 or more: workingText holds the typed text with runs of spaces made one,
//    trimmed, and one space appended.
std::optional<std::string> NormalizeRuleText(std::string_view typed, RuleKind kind, std::string& workingText);

} // namespace vemto
