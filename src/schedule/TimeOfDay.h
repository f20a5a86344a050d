#pragma once

#include <string>
#include <string_view>

namespace vemto {

inline constexpr int kSecondsPerDay = 86400;

// A time of day as whole seconds since midnight. Its text form is "%H:%M:%S".
using TimeOfDay = int;

// Reads a time text as three decimal integers separated by ":" (hours, minutes, seconds,
// leading zeros and one-digit hours allowed) and returns hours*3600 + minutes*60 + seconds.
// Numbers that are missing read as 0.
TimeOfDay ParseTimeOfDay(std::string_view text);

// Writes a value modulo one day as "HH:MM:SS"; negative values wrap to the day before.
std::string FormatTimeOfDay(long long seconds);

} // namespace vemto
