#pragma once

#include "schedule/PlanMode.h"

#include <optional>
#include <string>
#include <string_view>

namespace vemto {

// How an account's offers were planned last, kept so that offers found by a later download can be
// planned the same way: an even spread or the publish rules (over the windows, per category or
// over the account), or a fixed interval.
struct AppliedPlanMode {
    enum class Kind { Even, Rules, Interval };

    Kind kind = Kind::Even;
    bool byCategory = false;
    int intervalSeconds = 0; // Interval only

    static AppliedPlanMode of(PlanMode mode, bool byCategory);
    static AppliedPlanMode interval(int seconds);

    bool operator==(const AppliedPlanMode&) const = default;
};

// The stored text: "even", "rules", "even category", "rules category" or "interval SECONDS".
std::string AppliedPlanModeText(const AppliedPlanMode& mode);
// Nothing for a text of no known form.
std::optional<AppliedPlanMode> ParseAppliedPlanMode(std::string_view text);

} // namespace vemto
