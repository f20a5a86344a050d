#include "run/RepostRun.h"

#include "model/Settings.h"
#include "run/MarketplaceLink.h"
#include "run/SettleInterruptedSends.h"
#include "system/LocalCalendar.h"

#include <system_error>

namespace vemto {

std::string WorkerStartFailedMessage() {
    return "创建主线程失败，请与Vemto技术支持联系，网址 " + SupportSiteAddress();
}

RepostRun::RepostRun(RunServices services, RunPauses pauses) : services_(services), pauses_(pauses) {}

RepostRun::~RepostRun() {
    StopRun();
    std::vector<std::shared_ptr<Run>> runs;
    {
        std::lock_guard lock(mutex_);
        runs.swap(runs_);
    }
    for (const auto& run : runs) {
        run->workers.clear(); // joins: every worker ends at once after the stop
    }
}

bool RepostRun::superseded(const Run& run) const {
    std::lock_guard lock(mutex_);
    const auto newest = newestRunOfDay_.find(run.day);
    return newest != newestRunOfDay_.end() && newest->second != run.number;
}

WorkerRun RepostRun::workerRun(const std::shared_ptr<Run>& run) {
    return {services_,
            pauses_,
            run->day,
            run->moment,
            run->catchUp.pace,
            run->stop.get_token(),
            [this, run] { return running_ && !run->stop.stop_requested() && !superseded(*run); },
            signInRests_};
}

int RepostRun::liveCount() const {
    std::lock_guard lock(mutex_);
    return live_;
}

void RepostRun::setCatchUpRules(const CatchUpRules& rules) {
    std::lock_guard lock(mutex_);
    catchUpRules_ = rules;
}

CatchUpRules RepostRun::catchUpRules() const {
    std::lock_guard lock(mutex_);
    return catchUpRules_;
}

void RepostRun::StartRun(std::stop_token caller, const std::function<void()>& counted) {
    const std::size_t accountCount = services_.book.accountCount();
    if (accountCount < 1) {
        return;
    }
    joinFinishedRuns();
    settleInterruptedSends(0);
    auto run = std::make_shared<Run>();
    run->number = ++runsBegun_;
    const TimePoint begun = services_.clock.now();
    run->day = RepostDayOf(begun);
    run->moment = begun + std::chrono::seconds(1); // on that day
    {
        std::lock_guard transition(transitionMutex_);
        {
            std::lock_guard lock(mutex_);
            runs_.push_back(run);
            newestRunOfDay_[run->day] = run->number;
            run->catchUp = catchUpRules_;
            // The starting thread counts as a participant until every worker has been started,
            // so a run whose first workers end early cannot end (or power the computer off)
            // while further accounts are still to be started.
            ++run->live;
            ++live_;
            running_ = true;
            if (counted) {
                counted();
            }
        }
        services_.events.runLockChanged(true);
        services_.events.runBegan();
    }
    {
        std::stop_callback stopWithCaller(caller, [run] { run->stop.request_stop(); });
        startWorkers(run, accountCount);
    }
    finishStarting(run);
}

void RepostRun::settleInterruptedSends(int callingWorkers) {
    {
        // Only while no run goes on and no other worker thread is left (a stopped one may still
        // finish its request): what a worker sends is its own to settle.
        std::lock_guard lock(mutex_);
        int threads = 0;
        for (const auto& run : runs_) {
            threads += run->threadsLeft;
        }
        if (live_ > 0 || threads > callingWorkers) {
            return;
        }
    }
    try {
        SettleInterruptedSends(services_.book, services_.store, services_.clock.now());
    } catch (const StoreError&) {
        // The journal stays: no worker sends what it holds, and the next run's start tries again.
    }
}

void RepostRun::startWorkers(const std::shared_ptr<Run>& run, std::size_t accountCount) {
    for (std::size_t account = 0; account < accountCount; ++account) {
        if (run->stop.stop_requested()) {
            return;
        }
        const bool deleted = services_.book.credentialsAt(account).isDeleted();
        if (deleted) {
            continue;
        }
        if (!startWorker(run, account)) {
            services_.messenger.showMessage(WorkerStartFailedMessage(), {}, run->stop.get_token());
            StopRun();
            return;
        }
        if (!services_.clock.waitFor(pauses_.afterWorkerStart, run->stop.get_token())) {
            return;
        }
    }
}

bool RepostRun::startWorker(const std::shared_ptr<Run>& run, std::size_t account) {
    std::lock_guard lock(mutex_);
    if (run->stopped) {
        return true; // StopRun came first; the starter ends at its next check
    }
    ++run->threadsLeft;
    try {
        run->workers.emplace_back([this, run, account] {
            const Account credentials = services_.book.credentialsAt(account);
            MarketplaceLink link({services_.book, services_.marketplace, services_.clock, services_.messenger,
                                  services_.events, services_.history},
                                 pauses_, credentials.userName, credentials.password);
            if (RepostWorker(workerRun(run), credentials, link).work()) {
                participantEnded(run);
                settleInterruptedSends(1); // the last worker: what a start could not store
            }
            --run->threadsLeft; // the thread's last touch of the run
        });
    } catch (const std::system_error&) {
        --run->threadsLeft;
        return false;
    }
    ++run->live;
    ++live_;
    return true;
}

void RepostRun::finishStarting(const std::shared_ptr<Run>& run) {
    {
        std::lock_guard lock(mutex_);
        run->starting = false;
    }
    if (run->stop.stop_requested()) {
        endStoppedRun(run); // stopped by its caller; StopRun has already ended it otherwise
    } else {
        participantEnded(run);
    }
}

void RepostRun::StopRun() {
    std::lock_guard transition(transitionMutex_);
    {
        std::lock_guard lock(mutex_);
        for (const auto& run : runs_) {
            run->stopped = true;
            run->stop.request_stop();
            run->live = 0;
        }
        live_ = 0;
        running_ = false;
    }
    services_.events.runLockChanged(false);
}

void RepostRun::endStoppedRun(const std::shared_ptr<Run>& run) {
    std::lock_guard transition(transitionMutex_);
    {
        std::lock_guard lock(mutex_);
        if (run->stopped) {
            return;
        }
        // Its workers end without counting themselves off: they saw the stop.
        run->stopped = true;
        live_ -= run->live;
        run->live = 0;
        if (live_ > 0) {
            return; // other runs go on
        }
        running_ = false;
    }
    services_.events.runLockChanged(false);
}

void RepostRun::participantEnded(const std::shared_ptr<Run>& run) {
    // The decision that the last participant has ended, and its steps, happen in one piece
    // with respect to a run that starts meanwhile: that run is then either counted here or
    // begins after the steps, and its lock event comes after this one's unlock.
    std::lock_guard transition(transitionMutex_);
    bool powerOff = false;
    {
        std::lock_guard lock(mutex_);
        if (run->stopped) {
            return;
        }
        --run->live;
        if (--live_ > 0) {
            return;
        }
        powerOff = shutdownAfterRun_ && running_;
        running_ = false;
    }
    services_.events.runLockChanged(false);
    services_.events.runFinished();
    if (powerOff) {
        services_.power.powerOff();
    }
}

void RepostRun::joinFinishedRuns() {
    std::vector<std::shared_ptr<Run>> finished;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(runs_, [&](const std::shared_ptr<Run>& run) {
            if (run->starting || run->threadsLeft > 0) {
                return false;
            }
            finished.push_back(run);
            return true;
        });
    }
    // Joined here, outside the lock: each thread has done its last work and only returns.
    for (const auto& run : finished) {
        run->workers.clear();
    }
}

} // namespace vemto
