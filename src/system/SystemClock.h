#pragma once

#include "system/Clock.h"

namespace vemto {

// The computer's own clock.
class SystemClock : public Clock {
public:
    TimePoint now() const override;
    bool waitUntil(TimePoint deadline, std::stop_token stop) override;
};

} // namespace vemto
