#pragma once

#include "schedule/Slots.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace vemto {

// count times spread over the windows of windowText at one interval: the total duration of the
// windows divided by count - 1 (whole seconds). Slot 0 is the first window's start; a step that
// would pass a window's end gives that end, and the next slot starts the next window at its start.
// Nothing when the text holds no window.
std::optional<Slots> EvenSpread(std::size_t count, std::string_view windowText);

} // namespace vemto
