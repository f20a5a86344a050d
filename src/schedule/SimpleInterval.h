#pragma once

#include "schedule/SchedulePlan.h"
#include "schedule/Slots.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vemto {

// The longest interval the simple setting takes: a day.
inline constexpr int kLongestIntervalSeconds = 86400;
inline constexpr std::string_view kIntervalMessage = "间隔秒数应为 1–86400 之间的整数（86400 秒为一天）";

// The interval typed in the simple setting: digits alone (full-width digits too, as a Chinese
// input method types them), spaces around them ignored, 1 to a day. Nothing for anything else.
std::optional<int> IntervalSecondsFromText(std::string_view typed);

// The times of the simple setting: the picker's shown text (a leading "0" when it is not 8
// characters long), then each time the one before plus intervalSeconds, wrapping past midnight.
Slots SimpleIntervalTimes(std::string_view pickerText, int intervalSeconds, std::size_t count);

// "确定" of the simple setting: the offers of scope (the selected rows, from the top) get those
// times one after the other.
Plan PlanSimpleInterval(const std::vector<OfferRef>& scope, std::string_view pickerText, int intervalSeconds);
// The same times for a plan that holds the scope itself: plan[k] gets the k-th.
void PlaceAtInterval(Plan& plan, std::string_view pickerText, int intervalSeconds);

} // namespace vemto
