#pragma once

#include "model/Messenger.h"
#include "run/RunEvents.h"
#include "store/LocalStore.h"
#include "store/OfferBook.h"
#include "system/Clock.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace vemto {

// Clears every reposted mark when a new day begins and starts the next day's run at
// 23:59:59 local time. tbl_ltime remembers when it last looked, so a new day is also
// noticed when the program was not running at midnight.
class DailyResetWatcher {
public:
    struct Services {
        LocalStore& store; // for the history it prunes
        OfferBook& book;
        Clock& clock;
        RunEvents& events;
        Messenger& messenger;
    };
    using StartRunFunction = std::function<void(std::stop_token)>;
    // How long after a failed look or reset it is tried again.
    static constexpr std::chrono::seconds kRetryPause{10};

    DailyResetWatcher(Services services, StartRunFunction startRun);
    // Ends the watcher (see stop()).
    ~DailyResetWatcher();

    // Starts the watcher's thread; throws std::system_error when it cannot be created.
    void start();
    // Returns once the first pass has compared the dates (and, on a new day, cleared the
    // marks), or the watcher has ended, or stop is requested.
    void waitForFirstPass(std::stop_token stop = {});
    // Ends the watcher without waiting for its daily wait to run out.
    void stop();
    bool isRunning() const { return thread_.joinable(); }

private:
    void watch(std::stop_token stop);
    // One pass; false when the watcher is to end.
    bool pass(std::stop_token stop);
    // Runs step, and again every kRetryPause after a StoreError (told the first time), until it
    // is done; false when stop came first.
    bool untilDone(std::stop_token stop, const std::function<void()>& step);
    void firstPassDone();
    TimePoint nextResetDeadline(TimePoint now) const;
    // Removes the history older than the days kept before day; a store error is told.
    void forgetOldHistory(TimePoint day, std::stop_token stop);

    Services services_;
    StartRunFunction startRun_;
    std::jthread thread_;

    std::mutex firstPassMutex_;
    std::condition_variable_any firstPassDone_;
    bool firstPassOver_ = false;
    TimePoint lastReset_{};
};

} // namespace vemto
