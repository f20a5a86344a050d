/*
 * Splits the time point into whole seconds and the nanoseconds left over, as timespec wants them:
 * 1500 ms after the epoch becomes tv_sec 1 and tv_nsec 500000000.
 */
#include "run/platform/SystemClockSetter.h"

#include <ctime>

namespace vemto {

void SystemClockSetter::setClock(TimePoint t) {
    const auto sinceEpoch = t.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    timespec value{};
    value.tv_sec = static_cast<time_t>(seconds.count());
    value.tv_nsec =
        static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count());
    clock_settime(CLOCK_REALTIME, &value); // silent on failure
}

} // namespace vemto
