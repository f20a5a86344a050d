/*
 * Keeps a simulated time and the set of deadlines that threads are waiting for, both guarded by
 * mutex_. A thread in waitUntil() enters its deadline and sleeps until advanceTo() moves time that
 * far or a stop is requested. The same condition variable reports arriving and leaving waiters to
 * waitForWaiters(). The two drive functions build on this: they wait in real time until enough
 * threads are blocked, then jump to the next deadline.
 */
#include "support/ManualClock.h"

#include <ctime>
#include <stdexcept>
#include <thread>

namespace vemto::test {

ManualClock::ManualClock(TimePoint start) : now_(start) {}

TimePoint ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

bool ManualClock::waitUntil(TimePoint deadline, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // A multiset, since several threads may wait for the same moment; erasing by iterator later
    // removes just this thread's entry.
    const auto entry = deadlines_.insert(deadline);
    changed_.notify_all();
    changed_.wait(lock, stop, [&] { return now_ >= deadline; });
    deadlines_.erase(entry);
    changed_.notify_all();
    // A requested stop gives false even if the deadline has come as well.
    return !stop.stop_requested();
}

void ManualClock::advanceTo(TimePoint t) {
    {
        std::lock_guard lock(mutex_);
        // Time never runs backwards: an earlier t leaves the clock as it is.
        if (t > now_) {
            now_ = t;
        }
    }
    changed_.notify_all();
}

void ManualClock::advanceBy(std::chrono::milliseconds step) {
    // now() and advanceTo() each take the lock themselves, so it must not be held here.
    advanceTo(now() + step);
}

bool ManualClock::waitForWaiters(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return blockedCount() >= count; });
}

std::size_t ManualClock::blockedCount() const {
    // Counts only deadlines after now_. A woken thread may not have erased its entry yet: with
    // now_ at 10 and deadlines 10, 20 and 20, two threads are blocked.
    return static_cast<std::size_t>(std::distance(deadlines_.upper_bound(now_), deadlines_.end()));
}

std::size_t ManualClock::waiterCount() const {
    std::lock_guard lock(mutex_);
    return blockedCount();
}

std::optional<TimePoint> ManualClock::earliestDeadline() const {
    std::lock_guard lock(mutex_);
    const auto next = deadlines_.upper_bound(now_);
    if (next == deadlines_.end()) {
        return std::nullopt;
    }
    return *next;
}

// Needs a count of at least 1: with 0 the wait succeeds at once, and there may be no deadline to
// read.
TimePoint ManualClock::advanceToNextDeadline(std::size_t count) {
    if (!waitForWaiters(count)) {
        throw std::runtime_error("no thread came to wait on the clock");
    }
    const TimePoint next = *earliestDeadline();
    advanceTo(next);
    return next;
}

bool DriveClockUntil(ManualClock& clock, const std::function<bool()>& done,
                     const std::function<int()>& participants, std::chrono::milliseconds realTimeLimit) {
    const auto giveUp = std::chrono::steady_clock::now() + realTimeLimit;
    while (std::chrono::steady_clock::now() < giveUp) {
        // At least one waiter is required even if participants() gives 0, because without a
        // deadline there is nowhere to move the clock.
        const auto wanted = static_cast<std::size_t>(std::max(participants(), 1));
        if (clock.waiterCount() < wanted) {
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Everyone waits on the clock: nothing changes until time moves.
        if (done()) {
            return true;
        }
        // The waiter may have left since it was counted, for instance after a stop; the loop then
        // just looks again.
        if (auto next = clock.earliestDeadline()) {
            clock.advanceTo(*next);
        }
    }
    return done();
}

bool DriveClockTo(ManualClock& clock, TimePoint moment, const std::function<int()>& participants,
                  std::chrono::milliseconds realTimeLimit) {
    const auto giveUp = std::chrono::steady_clock::now() + realTimeLimit;
    while (clock.now() < moment && std::chrono::steady_clock::now() < giveUp) {
        const auto wanted = static_cast<std::size_t>(std::max(participants(), 1));
        if (clock.waiterCount() < wanted) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        const auto next = clock.earliestDeadline();
        // With moment at 12:00 and deadlines at 11:58 and 12:03, the clock goes to 11:58, waits
        // until enough threads are blocked again, then goes to 12:00 and leaves 12:03 pending.
        clock.advanceTo(next && *next < moment ? *next : moment);
    }
    return clock.now() >= moment;
}

TimePoint LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime() find out whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

} // namespace vemto::test
