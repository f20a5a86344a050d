#pragma once

#include "schedule/Slots.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace vemto {

// count times built from the publish rules inside the windows of windowText. One pass visits each
// second value, each minute value, each window, each hour of the window and each minute the value
// stands for, in that nesting, and takes every such time inside the window (ends included); passes
// repeat until every slot is filled. One slot is the first window's start, whatever the rules.
// Nothing when count is 0, when the text holds no window, when a rule holds no value, or when a
// whole pass takes no time at all (the passes could never fill a slot).
// How many moments of each hour the stored rules give (each minute with each second; a one-digit
// minute stands for every minute ending in it): the rules dialog's preview.
int RuleMomentsPerHour(std::string_view minuteRule, std::string_view secondRule);

std::optional<Slots> RuleTimes(std::size_t count, std::string_view windowText, std::string_view minuteRule,
                               std::string_view secondRule);

} // namespace vemto
