// The time-window text and the computations over it. Input lines: the number of offers, the
// minute rule, the second rule, the start and end texts of a window to add (as a time picker
// shows them); the rest is the stored time-window text.
#include "FuzzCheck.h"
#include "schedule/EvenSpread.h"
#include "schedule/RuleTimes.h"
#include "schedule/RuleValues.h"
#include "schedule/SimpleInterval.h"
#include "schedule/TimeWindow.h"
#include "schedule/TimeWindowItems.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using vemto::fuzz::Check;

// Enough offers for several passes over every window, few enough to keep runs fast.
constexpr std::size_t kMostOffers = 5000;

// Both ends count as inside: for a window from 08:00:00 to 09:00:00 the seconds 28800 and 32400
// both pass. Without windows the answer is false, so a plan made from no window at all fails the
// check.
bool InsideSomeWindow(vemto::TimeOfDay time, const std::vector<vemto::TimeWindow>& windows) {
    return std::any_of(windows.begin(), windows.end(),
                       [&](const vemto::TimeWindow& w) { return time >= w.start && time <= w.end; });
}

void CheckSlots(const vemto::Slots& slots, const std::vector<vemto::TimeWindow>& windows) {
    for (const std::string& slot : slots) {
        // The length is checked beside IsTimeText, so a planned time has to have the full HH:MM:SS
        // form.
        Check(slot.size() == 8 && vemto::IsTimeText(slot), "a planned time is a time text");
        Check(InsideSomeWindow(vemto::ParseTimeOfDay(slot), windows), "a planned time lies in a window");
    }
}

void CheckWindows(const std::vector<vemto::TimeWindow>& windows) {
    for (const vemto::TimeWindow& w : windows) {
        // The start must lie strictly before the end, which rules out empty windows and windows
        // across midnight: 22:00:00 to 02:00:00 would be 79200 and 7200 and fail here.
        Check(w.start >= 0 && w.start < w.end && w.end < vemto::kSecondsPerDay,
              "a window is a span of one day");
        Check(w.startText == vemto::FormatTimeOfDay(w.start) && w.endText == vemto::FormatTimeOfDay(w.end),
              "a window's texts are its times");
    }
}

void CheckRuleSlots(const vemto::Slots& slots, std::string_view minuteRule, std::string_view secondRule) {
    const std::vector<int> minutes = vemto::ReadRuleValues(minuteRule);
    const std::vector<int> seconds = vemto::ReadRuleValues(secondRule);
    // The loop begins with the second slot; the first one is not held to the rules here.
    for (std::size_t k = 1; k < slots.size(); ++k) {
        const vemto::TimeOfDay time = vemto::ParseTimeOfDay(slots[k]);
        // For 01:02:05 the time is 3725, which gives 62 whole minutes, so minute 2 and second 5.
        const int minute = time / 60 % 60;
        const int second = time % 60;
        Check(std::find(seconds.begin(), seconds.end(), second) != seconds.end(), "a second of the rule");
        Check(std::any_of(minutes.begin(), minutes.end(),
                          [&](int v) {
                              // A rule value up to 9 stands for that minute in each ten: 3 allows
                              // 3, 13, 23 and so on to 53, while 15 allows minute 15 alone. Minute
                              // 3 against 9 gives -6, whose remainder is not 0, so it does not
                              // match. The wider type keeps the subtraction from overflowing for
                              // an extreme value.
                              const long long above = static_cast<long long>(minute) - v;
                              return v <= 9 ? above % 10 == 0 && above <= 50 : minute == v;
                          }),
              "a minute of the rule");
    }
}

void EditWindows(std::string_view text, std::string_view pickerStart, std::string_view pickerEnd) {
    std::vector<std::string> items = vemto::TimeWindowPieces(text);
    Check(vemto::TimeWindowText(items).size() <= text.size(), "pieces come from the text");
    // Pickers (and the command line, which checks its texts) only ever give times of day.
    if (vemto::IsTimeText(vemto::PickerTimeText(pickerStart)) &&
        vemto::IsTimeText(vemto::PickerTimeText(pickerEnd))) {
        // AddTimeWindow edits items in place, so a copy is needed to tell whether a refusal left
        // them alone.
        const std::vector<std::string> before = items;
        const auto refusal = vemto::AddTimeWindow(items, pickerStart, pickerEnd);
        if (refusal) {
            Check(items == before, "a refused window changes nothing");
        } else {
            // The bound is one-sided: a successful call that leaves the number of windows as it
            // was passes too.
            Check(items.size() <= before.size() + 1, "adding adds one window at most");
        }
    }
    // The text is joined anew after the adding, so list and text agree before the deletion is
    // tried on both.
    std::string edited = vemto::TimeWindowText(items);
    if (!items.empty()) {
        const std::size_t length = edited.size();
        // The middle index is valid only because the list is not empty: one window gives 0, five
        // give 2. The call changes the list and the text together, which is why the length was
        // read before it.
        vemto::DeleteTimeWindow(items, items.size() / 2, edited);
        Check(edited.size() < length, "deleting a window removes its piece");
        // The piece goes at its first occurrence, so twins may trade places: compare as sets.
        std::vector<std::string> listed = items;
        std::vector<std::string> left = vemto::TimeWindowPieces(edited);
        std::sort(listed.begin(), listed.end());
        std::sort(left.begin(), left.end());
        Check(listed == left, "the text keeps the windows of the list");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vemto::fuzz::InputLines input{std::string_view(reinterpret_cast<const char*>(data), size)};
    const std::size_t count = vemto::fuzz::SmallNumber(input.next(), kMostOffers);
    const std::string_view minuteRule = input.next();
    const std::string_view secondRule = input.next();
    const std::string_view pickerStart = input.next();
    const std::string_view pickerEnd = input.next();
    // What is left after the five lines read above, so it must be taken after the last call of
    // next().
    const std::string_view windowText = input.data;

    // This reading is the reference for the checks below, which give the same text to each
    // planner.
    const std::vector<vemto::TimeWindow> windows = vemto::ReadTimeWindows(windowText);
    CheckWindows(windows);

    const auto even = vemto::EvenSpread(count, windowText);
    // The check works in both directions: a count of 0 with a window must still give a result, an
    // empty one.
    Check(even.has_value() == !windows.empty(), "an even spread needs a window");
    if (even) {
        Check(even->size() == count, "one time per offer");
        CheckSlots(*even, windows);
        // The count is tested first because front() must not be called on an empty plan.
        Check(count == 0 || even->front() == windows.front().startText, "the first offer at the first start");
    }

    // The rules may give no plan, and that passes without a check; a plan that is given needs at
    // least one offer and one window.
    const auto byRules = vemto::RuleTimes(count, windowText, minuteRule, secondRule);
    if (byRules) {
        Check(byRules->size() == count && count > 0 && !windows.empty(), "one time per offer");
        CheckSlots(*byRules, windows);
        CheckRuleSlots(*byRules, minuteRule, secondRule);
    }

    // The cast comes before the subtraction, as the unsigned count would wrap below 100. A count
    // of 0 gives -100 and 250 gives 150, so intervals below zero are tried too, for at most 50
    // times.
    const vemto::Slots interval = vemto::SimpleIntervalTimes(pickerStart, static_cast<int>(count) - 100,
                                                             std::min<std::size_t>(count, 50));
    for (std::size_t k = 1; k < interval.size(); ++k) {
        Check(vemto::IsTimeText(interval[k]) && interval[k].size() == 8, "interval times are time texts");
    }

    EditWindows(windowText, pickerStart, pickerEnd);
    return 0;
}
