#pragma once

#include "system/Clock.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>

namespace vemto::test {

// A clock that stands still until the test moves it, so a whole day runs in milliseconds.
// Threads that wait on it are woken as soon as the test moves time past their deadline.
class ManualClock : public Clock {
public:
    explicit ManualClock(TimePoint start);

    TimePoint now() const override;
    bool waitUntil(TimePoint deadline, std::stop_token stop) override;

    void advanceTo(TimePoint t);
    void advanceBy(std::chrono::milliseconds step);
    // Waits (in real time, at most timeout) until at least count threads are blocked on the
    // clock, that is wait for a deadline that has not come yet.
    bool waitForWaiters(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    std::size_t waiterCount() const;
    // The earliest deadline of the blocked threads.
    std::optional<TimePoint> earliestDeadline() const;
    // Waits for count waiters, then moves time to the earliest deadline among them.
    TimePoint advanceToNextDeadline(std::size_t count = 1);

private:
    std::size_t blockedCount() const; // with mutex_ held

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    TimePoint now_;
    std::multiset<TimePoint> deadlines_;
};

// Moves clock from deadline to deadline until done() holds. Time moves only when at least
// participants() threads (the threads of the code under test that use the clock) are blocked
// on it, so no thread busy with a request or the store is overtaken; done() is judged at those
// quiet moments too. Gives up after realTimeLimit of real time and returns done().
bool DriveClockUntil(ManualClock& clock, const std::function<bool()>& done,
                     const std::function<int()>& participants,
                     std::chrono::milliseconds realTimeLimit = std::chrono::seconds(60));

// The same, moving the clock to moment and no further: a deadline after moment is left for
// later, so the test can act at that moment. True once the clock stands at moment.
bool DriveClockTo(ManualClock& clock, TimePoint moment, const std::function<int()>& participants,
                  std::chrono::milliseconds realTimeLimit = std::chrono::seconds(60));

// The instant of a local date and time (the test's TZ decides the zone).
TimePoint LocalTime(int year, int month, int day, int hour, int minute, int second);

} // namespace vemto::test
