/*
 * Translates a plan mode to its stored text and back. Writer and parser share the prefix and
 * suffix constants, blanks included, so a change to either one also makes texts stored earlier
 * unreadable.
 */
#include "schedule/AppliedPlanMode.h"

#include <charconv>

namespace vemto {

namespace {

constexpr std::string_view kCategorySuffix = " category";
constexpr std::string_view kIntervalPrefix = "interval ";

} // namespace

AppliedPlanMode AppliedPlanMode::of(PlanMode mode, bool byCategory) {
    // Every mode but Rules becomes Even. The seconds stay 0, so that comparing two such values
    // depends on kind and category alone.
    return {mode == PlanMode::Rules ? Kind::Rules : Kind::Even, byCategory, 0};
}

AppliedPlanMode AppliedPlanMode::interval(int seconds) {
    return {Kind::Interval, false, seconds};
}

std::string AppliedPlanModeText(const AppliedPlanMode& mode) {
    switch (mode.kind) {
    case AppliedPlanMode::Kind::Interval:
        return std::string(kIntervalPrefix) + std::to_string(mode.intervalSeconds);
    case AppliedPlanMode::Kind::Rules:
        return std::string("rules") + (mode.byCategory ? std::string(kCategorySuffix) : "");
    case AppliedPlanMode::Kind::Even:
        // Even leaves the switch for the return below, which gives every path a result.
        break;
    }
    return std::string("even") + (mode.byCategory ? std::string(kCategorySuffix) : "");
}

std::optional<AppliedPlanMode> ParseAppliedPlanMode(std::string_view text) {
    if (text.starts_with(kIntervalPrefix)) {
        const std::string_view digits = text.substr(kIntervalPrefix.size());
        int seconds = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
        // from_chars stops at the first character that is no digit, so the end must be checked as
        // well: "interval 90s" stops at the s and is refused. Missing digits and overflow arrive
        // as errors, while a minus sign is parsed and needs the last test.
        if (error != std::errc() || end != digits.data() + digits.size() || seconds < 0) {
            return std::nullopt;
        }
        return AppliedPlanMode::interval(seconds);
    }
    const bool byCategory = text.ends_with(kCategorySuffix);
    // "rules category" has 14 characters and the suffix 9, which leaves "rules"; without the
    // suffix the whole text must match a kind.
    const std::string_view kind = byCategory ? text.substr(0, text.size() - kCategorySuffix.size()) : text;
    if (kind == "even") {
        return AppliedPlanMode::of(PlanMode::Even, byCategory);
    }
    if (kind == "rules") {
        return AppliedPlanMode::of(PlanMode::Rules, byCategory);
    }
    return std::nullopt;
}

} // namespace vemto
