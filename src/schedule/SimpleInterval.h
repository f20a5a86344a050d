#pragma once

#include "schedule/SchedulePlan.h"
#include "schedule/Slots.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace vemto {

// The times of the simple setting: the picker's shown text (a leading "0" when it is not 8
// characters long), then each time the one before plus intervalSeconds, wrapping past midnight.
Slots SimpleIntervalTimes(std::string_view pickerText, int intervalSeconds, std::size_t count);

// "确定" of the simple setting: the offers of scope (the selected rows, from the top) get those
// times one after the other.
Plan PlanSimpleInterval(const std::vector<OfferRef>& scope, std::string_view pickerText, int intervalSeconds);

} // namespace vemto
