#pragma once

#include "system/LocalCalendar.h"

namespace vemto {

// Sets the computer's clock. A failure (no right to set it) is silent.
class ClockSetter {
public:
    virtual ~ClockSetter() = default;
    virtual void setClock(TimePoint t) = 0;
};

} // namespace vemto
