#pragma once

#include <string_view>

namespace vemto {

// The second of the day that a planned-time text names: characters 0-1 are the hours, 3-4
// the minutes and 6-7 the seconds, each read as a decimal number (no digits read as 0), so
// an empty text is 00:00:00.
int PlannedSecondOfDay(std::string_view sendTime);

} // namespace vemto
