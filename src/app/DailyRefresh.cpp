/*
 * Runs one background thread that waits in short looks, rereads the setting at each and refreshes
 * the accounts once the planned instant is reached. start() launches loop(), which may first catch
 * up on a refresh missed today; both paths end in refreshEveryAccount(), whose retries stay before
 * the next planned instant. The stop token goes into each wait and account call, so stop() can ask
 * the thread to end before joining it.
 */
#include "app/DailyRefresh.h"

#include "store/StoreError.h"

#include <algorithm>

namespace vemto {

// The comparison is strict: for minuteOfDay 510 (08:30), a call at exactly 08:30:00 gives
// tomorrow's 08:30, so a refresh just due is not planned again for the same instant.
TimePoint NextTimeOfDay(TimePoint now, int minuteOfDay) {
    const TimePoint today = LocalTimeOnDateOf(now, minuteOfDay * 60);
    return today > now ? today : LocalTimeOnDateOf(now + std::chrono::hours(24), minuteOfDay * 60);
}

DailyRefresh::DailyRefresh(Clock& clock, Work work, std::vector<std::chrono::milliseconds> retries)
    : clock_(clock), work_(std::move(work)), retries_(std::move(retries)) {}

DailyRefresh::~DailyRefresh() {
    stop();
}

void DailyRefresh::start(bool atProgramStart) {
    thread_ = std::jthread([this, atProgramStart](std::stop_token stop) { loop(stop, atProgramStart); });
}

void DailyRefresh::stop() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

DailyRefreshSetting DailyRefresh::currentSetting(const DailyRefreshSetting& fallback) const {
    try {
        return work_.setting();
    } catch (const StoreError&) {
        return fallback; // the store is busy for a moment: the setting read before holds
    }
}

void DailyRefresh::loop(std::stop_token stop, bool atProgramStart) {
    DailyRefreshSetting setting = currentSetting({});
    TimePoint next = NextTimeOfDay(clock_.now(), setting.minuteOfDay);
    if (atProgramStart && setting.on) {
        refreshMissedToday(setting, next, stop);
    }
    while (clock_.waitUntil(std::min(next, clock_.now() + kLookInterval), stop)) {
        const DailyRefreshSetting now = currentSetting(setting);
        // next is recomputed only when the time of day changed. Done at every look, it would move
        // an instant just reached to tomorrow, and the refresh would be passed over.
        if (now.minuteOfDay != setting.minuteOfDay) {
            next = NextTimeOfDay(clock_.now(), now.minuteOfDay);
        }
        setting = now;
        if (clock_.now() < next) {
            continue;
        }
        // A refresh missed by a sleep of more than a day is done once, now.
        const TimePoint following = NextTimeOfDay(std::max(next, clock_.now()), setting.minuteOfDay);
        if (setting.on) {
            refreshEveryAccount(following, stop);
        }
        // Moves on even while the setting is off, so switching it on later does not set off a
        // refresh for a time long past.
        next = following;
    }
}

void DailyRefresh::refreshMissedToday(const DailyRefreshSetting& setting, TimePoint next,
                                      std::stop_token stop) {
    const TimePoint now = clock_.now();
    if (LocalTimeOnDateOf(now, setting.minuteOfDay * 60) > now) {
        return; // today's time is still to come
    }
    if (work_.waitForFirstLook) {
        work_.waitForFirstLook(stop); // the marks of a past day are cleared first
    }
    if (stop.stop_requested()) {
        return;
    }
    bool done = false;
    try {
        done = work_.refreshedOnDateOf && work_.refreshedOnDateOf(clock_.now());
    } catch (const StoreError&) {
        done = false; // not known: one refresh more loses nothing
    }
    if (!done) {
        refreshEveryAccount(next, stop);
    }
}

void DailyRefresh::refreshEveryAccount(TimePoint until, std::stop_token stop) {
    std::vector<std::string> pending = work_.accounts();
    for (std::size_t retry = 0; !pending.empty(); ++retry) {
        std::vector<std::string> failed;
        for (const std::string& userName : pending) {
            if (stop.stop_requested()) {
                return;
            }
            if (work_.refreshAccount(userName, retry > 0, stop) == AccountResult::TryAgain) {
                failed.push_back(userName);
            }
        }
        work_.passEnded();
        if (failed.empty() || retries_.empty()) {
            return;
        }
        // The last pause repeats: pauses of 1 and 5 minutes give waits of 1, 5, 5 and so on. A try
        // that would fall at or after until is dropped, so it cannot run into the next planned
        // refresh.
        const TimePoint again = clock_.now() + retries_[std::min(retry, retries_.size() - 1)];
        if (again >= until || !clock_.waitUntil(again, stop)) {
            return;
        }
        pending = std::move(failed);
    }
}

} // namespace vemto
