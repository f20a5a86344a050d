#pragma once

#include "run/platform/AutorunEntry.h"
#include "run/platform/ClockSetter.h"
#include "run/platform/PowerControl.h"
#include "system/Clock.h"

namespace vemto {

// The computer the program runs on: its clock and the actions that change the computer.
// The program passes the real ones; tests pass a manual clock and recording fakes.
struct Platform {
    Clock& clock;
    PowerControl& power;
    AutorunEntry& autorun;
    ClockSetter& clockSetter;
};

} // namespace vemto
