/*
 * Builds clock times from minute and second values and keeps those that fall inside the windows.
 * RuleTimes reads the texts, runs one pass over all combinations and, when that gives too few
 * times, repeats the pass's result until count is reached. RuleMomentsPerHour expands minute
 * values the same way but counts distinct moments without looking at windows.
 */
#include "schedule/RuleTimes.h"

#include "schedule/RuleValues.h"
#include "schedule/TimeWindow.h"

#include <set>
#include <vector>

namespace vemto {

namespace {

constexpr int kMinutesPerHour = 60;

bool IsClockPart(int value) {
    return value >= 0 && value < kMinutesPerHour;
}

// The minutes a minute value stands for: v, v+10 ... v+50 for a value up to 9, else v alone.
std::vector<int> CandidateMinutes(int value) {
    if (value > 9) {
        return {value};
    }
    return {value, value + 10, value + 20, value + 30, value + 40, value + 50};
}

// Appends the times one window offers for one minute and second value; false once slots is full.
bool TakeFromWindow(const TimeWindow& window, const std::vector<int>& minutes, int second, Slots& slots,
                    std::size_t count) {
    // Whole hours are walked, so the first and last may stick out of the window: for 08:30:00 to
    // 10:00:00 with minute 15 and second 0, 08:15:00 and 10:15:00 are dropped and 09:15:00 stays.
    for (int hour = window.startHour(); hour <= window.endHour(); ++hour) {
        for (int minute : minutes) {
            // ReadRuleValues can return values outside 0 to 59. Unchecked, a minute of -5 would
            // slide into the hour before.
            if (!IsClockPart(minute) || !IsClockPart(second)) {
                continue;
            }
            const TimeOfDay time = hour * 3600 + minute * 60 + second;
            if (time < window.start || time > window.end) {
                continue;
            }
            slots.push_back(FormatTimeOfDay(time));
            if (slots.size() == count) {
                return false;
            }
        }
    }
    return true;
}

// The first pass, stopped early once count slots are taken.
Slots FirstPass(std::size_t count, const std::vector<TimeWindow>& windows,
                const std::vector<int>& minuteValues, const std::vector<int>& secondValues) {
    Slots slots;
    slots.reserve(count);
    // The nesting sets the order, which need not be chronological: minutes 10 and 20 with second 0
    // in a window from 08:00:00 to 09:59:59 give 08:10, 09:10, 08:20, 09:20.
    for (int second : secondValues) {
        for (int minuteValue : minuteValues) {
            const std::vector<int> minutes = CandidateMinutes(minuteValue);
            for (const TimeWindow& window : windows) {
                if (!TakeFromWindow(window, minutes, second, slots, count)) {
                    return slots;
                }
            }
        }
    }
    return slots;
}

} // namespace

int RuleMomentsPerHour(std::string_view minuteRule, std::string_view secondRule) {
    // Sets count overlapping values once: minutes 5 and 15 give six minutes, not seven, and with
    // seconds 0 and 30 that makes 12 moments.
    std::set<int> minutes;
    for (int value : ReadRuleValues(minuteRule)) {
        for (int minute : CandidateMinutes(value)) {
            if (IsClockPart(minute)) {
                minutes.insert(minute);
            }
        }
    }
    std::set<int> seconds;
    for (int value : ReadRuleValues(secondRule)) {
        if (IsClockPart(value)) {
            seconds.insert(value);
        }
    }
    return static_cast<int>(minutes.size() * seconds.size());
}

std::optional<Slots> RuleTimes(std::size_t count, std::string_view windowText, std::string_view minuteRule,
                               std::string_view secondRule) {
    const std::vector<int> minuteValues = ReadRuleValues(minuteRule);
    const std::vector<int> secondValues = ReadRuleValues(secondRule);
    const std::vector<TimeWindow> windows = ReadTimeWindows(windowText);
    if (count == 0 || minuteValues.empty() || secondValues.empty() || windows.empty()) {
        return std::nullopt;
    }
    if (count == 1) {
        return Slots{windows.front().startText};
    }
    Slots slots = FirstPass(count, windows, minuteValues, secondValues);
    const std::size_t passSize = slots.size();
    // An empty pass must end here, because the loop below copies from earlier slots.
    if (passSize == 0) {
        return std::nullopt;
    }
    // Every later pass gives the same times in the same order.
    while (slots.size() < count) {
        // Looks back one pass length: with three times and count 5, slots 3 and 4 copy slots 0 and
        // 1.
        slots.push_back(slots[slots.size() - passSize]);
    }
    return slots;
}

} // namespace vemto
