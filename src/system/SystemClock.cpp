#include "system/SystemClock.h"

#include <condition_variable>
#include <mutex>

namespace vemto {

TimePoint SystemClock::now() const {
    return std::chrono::system_clock::now();
}

bool SystemClock::waitUntil(TimePoint deadline, std::stop_token stop) {
    // One timed wait on the system clock that a stop request interrupts: no polling.
    std::mutex mutex;
    std::condition_variable_any wakeUp;
    std::unique_lock lock(mutex);
    while (!stop.stop_requested() && std::chrono::system_clock::now() < deadline) {
        wakeUp.wait_until(lock, stop, deadline, [] { return false; });
    }
    return !stop.stop_requested();
}

} // namespace vemto
