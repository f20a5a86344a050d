#pragma once

#include "store/DailyRefreshSetting.h"
#include "system/Clock.h"

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace vemto {

// The daily refresh's timing: at the time of day its setting names, every account is refreshed
// (its offers downloaded again); an account whose refresh failed is tried again after the pauses
// a sign-in waits without network, until it is done or the next refresh is due. A program started
// after the day's time refreshes once at its start, after the day's first look at the date, unless
// the day's refresh was done already (a computer switched on late still gets the day's refresh).
// The setting is read again at every look (every 10 minutes and at the refresh), so a change made
// by another program counts without a restart. Every wait is on the Clock, on a thread of its own.
class DailyRefresh {
public:
    enum class AccountResult {
        Done,     // refreshed, or nothing to try again (a refused password: told)
        TryAgain, // the download failed; the stored offers are kept
    };
    struct Work {
        std::function<DailyRefreshSetting()> setting;
        std::function<std::vector<std::string>()> accounts;
        // laterTry: the account failed before in this refresh (what fails again was told already).
        std::function<AccountResult(const std::string& userName, bool laterTry, std::stop_token stop)>
            refreshAccount;
        // After each pass over the accounts: the pass's results are in.
        std::function<void()> passEnded;
        // Returns once the day's first look at the date is done (or stop is requested).
        std::function<void(std::stop_token stop)> waitForFirstLook;
        // Whether an account was refreshed on the local date of now already.
        std::function<bool(TimePoint now)> refreshedOnDateOf;
    };
    static constexpr std::chrono::minutes kLookInterval{10};

    DailyRefresh(Clock& clock, Work work, std::vector<std::chrono::milliseconds> retries);
    ~DailyRefresh();

    DailyRefresh(const DailyRefresh&) = delete;
    DailyRefresh& operator=(const DailyRefresh&) = delete;

    // Throws std::system_error when no thread can be made. atProgramStart: the program starts
    // (not the setting switched on), so a refresh missed today is done at once.
    void start(bool atProgramStart);
    void stop();

private:
    void loop(std::stop_token stop, bool atProgramStart);
    // At the program's start after today's time: today's refresh, unless it was done.
    void refreshMissedToday(const DailyRefreshSetting& setting, TimePoint next, std::stop_token stop);
    // Refreshes every account, then tries the failed ones again until done or until.
    void refreshEveryAccount(TimePoint until, std::stop_token stop);
    DailyRefreshSetting currentSetting(const DailyRefreshSetting& fallback) const;

    Clock& clock_;
    Work work_;
    std::vector<std::chrono::milliseconds> retries_;
    std::jthread thread_;
};

// The first instant at minuteOfDay (local time) that is later than now.
TimePoint NextTimeOfDay(TimePoint now, int minuteOfDay);

} // namespace vemto
