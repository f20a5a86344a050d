#pragma once

#include "run/platform/ClockSetter.h"

namespace vemto {

// Sets the real-time clock with clock_settime (needs the right to set the time); on Windows
// with SetLocalTime after turning on the system-time privilege (SystemClockSetterPosix.cpp,
// SystemClockSetterWindows.cpp).
class SystemClockSetter : public ClockSetter {
public:
    void setClock(TimePoint t) override;
};

} // namespace vemto
