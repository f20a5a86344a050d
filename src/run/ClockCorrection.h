#pragma once

#include "run/platform/ClockSetter.h"
#include "system/Clock.h"

#include <optional>
#include <string_view>

namespace vemto {

// What a clock correction did.
enum class ClockCorrection {
    NoServerTime, // the server gave no readable time: the clock is left alone
    AlreadyRight, // within 2 s of the server's time (the Date header has whole seconds)
    Set,          // set to the server's time
    TooFarOff,    // a day or more apart: more likely a wrong server date than a wrong clock
};

// The notice of a correction refused because the server's time is a day or more away.
inline constexpr const char* kClockTooFarOffNotice =
    "服务器时间与本机时间相差一天以上，没有校正时钟，请检查本机的日期";

// Sets the computer's clock to the server's time (whole seconds, as a Date header gives it)
// when the two differ by more than 2 s and less than a day; a larger difference is left for
// the user to look at, since a server with a wild date would otherwise carry the clock off.
ClockCorrection CorrectClock(std::optional<TimePoint> serverTime, const Clock& clock, ClockSetter& setter);

// The time of an HTTP Date header value ("Sun, 06 Nov 1994 08:49:37 GMT"); nothing when the
// value is no valid date.
std::optional<TimePoint> ServerTimeFromHttpDate(std::string_view dateHeader);

} // namespace vemto
