/*
 * Works out evenly spaced times of day and lays them over a list of offers. SimpleIntervalTimes
 * builds the times, and both planning functions ask it for exactly as many as there are offers, so
 * index k is valid on both sides. IntervalSecondsFromText is a separate step that a caller runs on
 * the typed interval first; the time functions use the number they are given without checking it.
 */
#include "schedule/SimpleInterval.h"

#include "model/TypedDigits.h"
#include "schedule/TimeOfDay.h"

#include <string>
#include <vector>

namespace vemto {

namespace {

constexpr std::size_t kTimeTextLength = 8;

// ASCII and full-width digits as ASCII ones; nothing when anything else is there but spaces
// (ASCII or ideographic) around them.
std::optional<std::string> AsciiDigits(std::string_view typed) {
    std::string digits;
    bool spaceAfterDigits = false;
    for (const char c : WithAsciiDigits(typed)) {
        if (c == ' ' || c == '\t') {
            // Leading spaces leave the flag false, so " 30 " passes, while in "3 0" the space
            // after the 3 sets it and the 0 is then refused.
            spaceAfterDigits = !digits.empty();
            continue;
        }
        if (c < '0' || c > '9' || spaceAfterDigits) {
            return std::nullopt;
        }
        digits += c;
    }
    // Blank input gives an empty string here, not nullopt, so the caller has to test for it.
    return digits;
}

} // namespace

std::optional<int> IntervalSecondsFromText(std::string_view typed) {
    const std::optional<std::string> digits = AsciiDigits(typed);
    // At most six digits, 999999 at the largest, keep std::stoi inside int, and it throws on an
    // empty string. Leading zeros count toward the six.
    if (!digits || digits->empty() || digits->size() > 6) {
        return std::nullopt;
    }
    const int seconds = std::stoi(*digits);
    if (seconds < 1 || seconds > kLongestIntervalSeconds) {
        return std::nullopt;
    }
    return seconds;
}

Slots SimpleIntervalTimes(std::string_view pickerText, int intervalSeconds, std::size_t count) {
    Slots times;
    times.reserve(count);
    if (count == 0) {
        return times;
    }
    std::string first(pickerText);
    if (first.size() != kTimeTextLength) {
        first.insert(first.begin(), '0');
    }
    times.push_back(std::move(first));
    // Each step reads the previous text back: "23:59:50" plus 20 is 86390 + 20 = 86410, which
    // FormatTimeOfDay wraps to "00:00:10". The sum is taken in long long so that it cannot
    // overflow int.
    while (times.size() < count) {
        times.push_back(
            FormatTimeOfDay(static_cast<long long>(ParseTimeOfDay(times.back())) + intervalSeconds));
    }
    return times;
}

Plan PlanSimpleInterval(const std::vector<OfferRef>& scope, std::string_view pickerText,
                        int intervalSeconds) {
    const Slots times = SimpleIntervalTimes(pickerText, intervalSeconds, scope.size());
    Plan plan;
    plan.reserve(scope.size());
    for (std::size_t k = 0; k < scope.size(); ++k) {
        plan.push_back({scope[k].gid, scope[k].userName, times[k]});
    }
    return plan;
}

void PlaceAtInterval(Plan& plan, std::string_view pickerText, int intervalSeconds) {
    Slots times = SimpleIntervalTimes(pickerText, intervalSeconds, plan.size());
    for (std::size_t k = 0; k < plan.size(); ++k) {
        // Only the time changes; the order and the other fields of each entry stay.
        plan[k].time = std::move(times[k]);
    }
}

} // namespace vemto
