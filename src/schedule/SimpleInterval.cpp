#include "schedule/SimpleInterval.h"

#include "schedule/TimeOfDay.h"

#include <string>
#include <vector>

namespace vemto {

namespace {

constexpr std::size_t kTimeTextLength = 8;

// The ASCII digit of a full-width digit "０".."９" (EF BC 90..99) at text[at], or 0.
char FullWidthDigit(std::string_view text, std::size_t at) {
    if (at + 2 < text.size() && static_cast<unsigned char>(text[at]) == 0xEF &&
        static_cast<unsigned char>(text[at + 1]) == 0xBC) {
        const auto last = static_cast<unsigned char>(text[at + 2]);
        if (last >= 0x90 && last <= 0x99) {
            return static_cast<char>('0' + (last - 0x90));
        }
    }
    return 0;
}

// ASCII and full-width digits as ASCII ones; nothing when anything else is there but spaces
// (ASCII or the ideographic space E3 80 80) around them.
std::optional<std::string> AsciiDigits(std::string_view typed) {
    std::string digits;
    bool spaceAfterDigits = false;
    for (std::size_t at = 0; at < typed.size();) {
        const bool ideographicSpace = typed.substr(at, 3) == "\xE3\x80\x80";
        if (typed[at] == ' ' || typed[at] == '\t' || ideographicSpace) {
            spaceAfterDigits = !digits.empty();
            at += ideographicSpace ? 3 : 1;
            continue;
        }
        char digit = typed[at] >= '0' && typed[at] <= '9' ? typed[at] : FullWidthDigit(typed, at);
        if (digit == 0 || spaceAfterDigits) {
            return std::nullopt;
        }
        digits += digit;
        at += typed[at] == digit ? 1 : 3;
    }
    return digits;
}

} // namespace

std::optional<int> IntervalSecondsFromText(std::string_view typed) {
    const std::optional<std::string> digits = AsciiDigits(typed);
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
        plan[k].time = std::move(times[k]);
    }
}

} // namespace vemto
