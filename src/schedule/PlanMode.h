#pragma once

#include "schedule/Slots.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace vemto {

// How planned times are computed: spread evenly over the windows, or by the publish rules.
enum class PlanMode { Even, Rules };

// count slots in the given mode (the rules are read in the rules mode only); nothing on failure.
std::optional<Slots> ComputeSlots(PlanMode mode, std::size_t count, std::string_view windowText,
                                  std::string_view minuteRule, std::string_view secondRule);

} // namespace vemto
