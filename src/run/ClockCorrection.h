#pragma once

#include "run/platform/ClockSetter.h"
#include "system/Clock.h"

#include <string>
#include <string_view>

namespace vemto {

// A server time text: 15 characters "YYYY?MM?DDHH?MM" (characters 4, 7 and 12 are not read).
// Sets the computer's clock to that local date, hour and minute, keeping the current seconds
// and fractions. A text of another length, or one that names no valid local time, leaves the
// clock alone. Returns whether the clock was set.
bool CorrectClock(std::string_view serverTimeText, const Clock& clock, ClockSetter& setter);

// The server time text of an HTTP Date header value ("Sun, 06 Nov 1994 08:49:37 GMT"), in
// local time; empty when the value cannot be read.
std::string ServerTimeTextFromHttpDate(std::string_view dateHeader);

} // namespace vemto
