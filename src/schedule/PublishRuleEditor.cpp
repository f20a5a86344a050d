/*
 * Holds a working copy of the rules between show and confirm, and hands it over only once both
 * typed texts pass.
 */
#include "schedule/PublishRuleEditor.h"

namespace vemto {

void PublishRuleEditor::show(const PublishRules& current) {
    working_ = current;
}

std::optional<PublishRuleEditor::Refusal> PublishRuleEditor::confirm(std::string_view typedMinute,
                                                                     std::string_view typedSecond,
                                                                     PublishRules& current) {
    // NormalizeRuleText can rewrite the working text even when it refuses, as for a value of 60.
    if (auto message = NormalizeRuleText(typedMinute, RuleKind::Minute, working_.minuteRule)) {
        return Refusal{RuleKind::Minute, std::move(*message)};
    }
    if (auto message = NormalizeRuleText(typedSecond, RuleKind::Second, working_.secondRule)) {
        return Refusal{RuleKind::Second, std::move(*message)};
    }
    current = working_;
    return std::nullopt;
}

} // namespace vemto
