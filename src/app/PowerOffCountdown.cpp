/*
 * Holds a requested power-off back for a minute on a thread of its own, ticking once a second.
 * powerOff starts that thread, cancel stops and joins it, and waitForEnd waits on the condition
 * variable that the thread signals at its end. counting_, under mutex_, tells them all whether a
 * countdown is going.
 */
#include "app/PowerOffCountdown.h"

namespace vemto {

PowerOffCountdown::PowerOffCountdown(Clock& clock, PowerControl& power, Messenger& notices,
                                     PowerOffCountdownEvents& events)
    : clock_(clock), power_(power), notices_(notices), events_(events) {}

PowerOffCountdown::~PowerOffCountdown() {
    cancel();
}

bool PowerOffCountdown::personPresent() const {
    // With no presence noted yet the answer is false; at exactly ten minutes it is false too.
    return lastPresence_ && clock_.now() - *lastPresence_ < kPresence;
}

void PowerOffCountdown::powerOff() {
    // Declared outside the locked block, so the old thread is joined after the mutex is released.
    std::jthread finished;
    {
        std::lock_guard lock(mutex_);
        if (counting_) {
            return;
        }
        if (personPresent()) {
            notices_.notify(kPowerOffPresenceNotice);
            return;
        }
        counting_ = true;
        finished = std::move(thread_); // a countdown that has ended: its thread only returns
        thread_ = std::jthread([this](std::stop_token stop) { countDown(stop); });
    }
}

void PowerOffCountdown::countDown(std::stop_token stop) {
    notices_.notify(kPowerOffCountdownNotice);
    // Whole seconds from the start, so a slow tick never stretches the minute.
    const TimePoint start = clock_.now();
    bool reached = true;
    for (int left = kSeconds; left > 0 && reached; --left) {
        events_.powerOffCountdown(left);
        // With 60 left it waits until start + 1 s, with 1 left until start + 60 s. A false result
        // ends the loop and leads to the cancelled notice.
        reached = clock_.waitUntil(start + std::chrono::seconds(kSeconds - left + 1), stop);
    }
    if (reached) {
        notices_.notify(kPowerOffNowNotice);
        power_.powerOff();
    } else {
        notices_.notify(kPowerOffCancelledNotice);
    }
    events_.powerOffCountdownEnded(reached);
    {
        std::lock_guard lock(mutex_);
        counting_ = false;
    }
    ended_.notify_all();
}

bool PowerOffCountdown::cancel() {
    // The countdown's thread takes mutex_ to clear counting_, so joining it while the lock is held
    // would deadlock.
    std::jthread stopped;
    bool wasCounting = false;
    {
        std::lock_guard lock(mutex_);
        wasCounting = counting_;
        stopped = std::move(thread_);
    }
    stopped.request_stop(); // the jthread joins as it goes
    return wasCounting;
}

void PowerOffCountdown::notePresence() {
    std::lock_guard lock(mutex_);
    lastPresence_ = clock_.now();
}

bool PowerOffCountdown::counting() const {
    std::lock_guard lock(mutex_);
    return counting_;
}

void PowerOffCountdown::waitForEnd(std::stop_token stop) {
    {
        std::unique_lock lock(mutex_);
        // Returns false only when the stop request came while still counting. The lock is given up
        // before cancel, which takes it again.
        if (ended_.wait(lock, stop, [this] { return !counting_; })) {
            return;
        }
    }
    cancel();
}

} // namespace vemto
