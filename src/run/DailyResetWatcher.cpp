#include "run/DailyResetWatcher.h"

#include "run/ForgetOldHistory.h"
#include "system/LocalCalendar.h"

namespace vemto {

DailyResetWatcher::DailyResetWatcher(Services services, StartRunFunction startRun)
    : services_(services), startRun_(std::move(startRun)) {}

DailyResetWatcher::~DailyResetWatcher() {
    stop();
}

void DailyResetWatcher::start() {
    thread_ = std::jthread([this](std::stop_token stop) { watch(stop); });
}

void DailyResetWatcher::stop() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    firstPassDone();
}

void DailyResetWatcher::waitForFirstPass(std::stop_token stop) {
    std::unique_lock lock(firstPassMutex_);
    firstPassDone_.wait(lock, stop, [this] { return firstPassOver_; });
}

void DailyResetWatcher::firstPassDone() {
    {
        std::lock_guard lock(firstPassMutex_);
        firstPassOver_ = true;
    }
    firstPassDone_.notify_all();
}

void DailyResetWatcher::watch(std::stop_token stop) {
    while (!stop.stop_requested() && pass(stop)) {
    }
    firstPassDone(); // never leave the start-up waiting for a watcher that has ended
}

TimePoint DailyResetWatcher::nextResetDeadline(TimePoint now) const {
    TimePoint deadline = LocalTimeOnDateOf(now, kDailyResetSecondOfDay);
    // Once today's reset is done (a run without accounts starts nothing and returns within
    // the last second of the day), the next one is tomorrow's.
    if (deadline <= lastReset_) {
        deadline = LocalTimeOnDateOf(now + std::chrono::hours(24), kDailyResetSecondOfDay);
    }
    return deadline;
}

bool DailyResetWatcher::pass(std::stop_token stop) {
    TimePoint now = services_.clock.now();
    bool newDay = false;
    // A look that fails (a database another program holds locked) is tried again until it is
    // done: the start-up's run must not read the marks of an earlier day.
    if (!untilDone(stop, [&] {
            now = services_.clock.now();
            newDay = services_.book.clearMarksOnANewDay(now);
        })) {
        return false;
    }
    if (newDay) {
        services_.events.dailyReset();
        forgetOldHistory(now, stop);
        firstPassDone();
        return true;
    }
    firstPassDone();

    const TimePoint deadline = nextResetDeadline(now);
    if (!services_.clock.waitUntil(deadline, stop)) {
        return false;
    }
    lastReset_ = deadline;
    // The date written is that of the day the reset begins: the look after midnight then finds no
    // new day and keeps the marks that the new day's run has set meanwhile. A reset that fails is
    // tried again until it is done, and the day's run starts only then: a run that read the marks
    // of the day that ended would skip every offer.
    if (!untilDone(stop, [&] { services_.book.beginDay(deadline + std::chrono::seconds(1)); })) {
        return false;
    }
    services_.events.dailyReset();
    startRun_(stop);
    forgetOldHistory(deadline + std::chrono::seconds(1), stop);
    return true;
}

bool DailyResetWatcher::untilDone(std::stop_token stop, const std::function<void()>& step) {
    bool told = false;
    for (;;) {
        try {
            step();
            return true;
        } catch (const StoreError& error) {
            if (!told) {
                services_.messenger.showMessage(DatabaseErrorMessage(error), {}, stop);
                told = true;
            }
        }
        if (!services_.clock.waitFor(kRetryPause, stop)) {
            return false;
        }
    }
}

void DailyResetWatcher::forgetOldHistory(TimePoint day, std::stop_token stop) {
    try {
        ForgetOldHistory(services_.store, day);
    } catch (const StoreError& error) {
        services_.messenger.showMessage(DatabaseErrorMessage(error), {}, stop);
    }
}

} // namespace vemto
