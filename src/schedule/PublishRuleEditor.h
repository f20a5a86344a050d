#pragma once

#include "schedule/NormalizeRuleText.h"
#include "schedule/RuleValues.h"

#include <optional>
#include <string>
#include <string_view>

namespace vemto {

// The working texts of one rules dialog, without its widgets. They live as long as the time-window
// dialog that owns the rules dialog, and the rules mode of the computation reads them.
class PublishRuleEditor {
public:
    struct Refusal {
        RuleKind rule; // the rule whose edit takes the focus
        std::string message;
    };

    // Showing the dialog: the working texts become the program's current rules.
    void show(const PublishRules& current);

    // "确定": normalises the typed minute rule, then the typed second rule. The first failure is
    // returned and current stays as it was (a minute rule that passed stays normalised in its
    // working text). Otherwise current becomes the working pair, for the caller to save.
    std::optional<Refusal> confirm(std::string_view typedMinute, std::string_view typedSecond,
                                   PublishRules& current);

    const PublishRules& working() const { return working_; }

private:
    PublishRules working_;
};

} // namespace vemto
