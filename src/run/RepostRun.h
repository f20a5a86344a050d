#pragma once

#include "model/Messenger.h"
#include "run/OfferRepost.h"
#include "run/RepostWorker.h"
#include "run/RunEvents.h"
#include "run/SignInRests.h"
#include "run/platform/PowerControl.h"
#include "store/CatchUpSetting.h"
#include "store/LocalStore.h"
#include "store/OfferBook.h"
#include "system/Clock.h"
#include "web/MarketplaceClient.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace vemto {

// The services a run works with; all of them outlive the run.
struct RunServices {
    OfferBook& book;
    LocalStore& store; // where each worker reads its account's planned offers
    MarketplaceClient& marketplace;
    Clock& clock;
    RunEvents& events;
    Messenger& messenger;
    PowerControl& power;
    HistoryWriter& history;
};

// How the runs catch up on the offers whose planned time has passed when they come to them.
struct CatchUpRules {
    // Between two late sends of an account (caught up, or tried again): no burst of requests.
    std::chrono::milliseconds pace{std::chrono::seconds(CatchUpSetting::kDefaultPaceSeconds)};
    // Times the person chose to skip for their day: those offers wait for the next day.
    std::optional<SkippedCatchUp> skipped;
};

// Reposts every planned offer of every account once, at its planned time of day, with one
// worker thread per account. Runs may overlap (the daily reset starts a new one while the
// workers of the day before may still be going): each has its own workers and stop signal,
// and the end-of-run steps happen once, when the last worker of all of them ends.
class RepostRun {
public:
    explicit RepostRun(RunServices services, RunPauses pauses = {});
    // Stops every run and waits for its workers to end.
    ~RepostRun();

    RepostRun(const RepostRun&) = delete;
    RepostRun& operator=(const RepostRun&) = delete;

    // Starts one worker per account, pausing between them on the calling thread. A stop
    // request on caller (or StopRun) cuts the pauses short and stops the new run. counted is
    // called once the calling thread counts toward the live count, under the run's lock.
    void StartRun(std::stop_token caller = {}, const std::function<void()>& counted = {});
    // Stops every run at once: every wait of every worker ends and no further repost starts.
    void StopRun();

    bool isRunning() const { return running_; }
    void setShutdownAfterRun(bool on) { shutdownAfterRun_ = on; }
    bool shutdownAfterRun() const { return shutdownAfterRun_; }
    // Workers (and starters) that count toward the end of the run.
    int liveCount() const;
    // Rules for the runs that begin from now on.
    void setCatchUpRules(const CatchUpRules& rules);
    CatchUpRules catchUpRules() const;
    // The accounts whose sign-in was refused today, shared by every run of the program.
    SignInRests& signInRests() { return signInRests_; }

private:
    // One run: its stop signal and its threads.
    struct Run {
        int number = 0; // runs are numbered as they begin
        // The day the run reposts for (RepostDayOf its beginning) and a moment of it: a run
        // begun at the daily reset is the next day's.
        std::string day;
        TimePoint moment{};
        std::stop_source stop;
        CatchUpRules catchUp; // as they were when the run began
        std::vector<std::jthread> workers;
        bool stopped = false;            // guarded by the run's lock; set when it is stopped
        bool starting = true;            // guarded by the run's lock; StartRun still starts workers
        int live = 0;                    // guarded by the run's lock; its share of the live count
        std::atomic<int> threadsLeft{0}; // worker threads that have not finished yet
    };

    // What a worker of run sees of it.
    WorkerRun workerRun(const std::shared_ptr<Run>& run);
    // Whether a run that began after run has taken over the day's work: a newer run of the same
    // day. The run of a day that ends goes on with that day's offers beside the next day's run.
    bool superseded(const Run& run) const;
    // A participant of run has ended normally; does the end-of-run steps when it was the last.
    void participantEnded(const std::shared_ptr<Run>& run);

    // Records what a program that ended mid-send left in the journal, while no run goes on and no
    // worker thread but the callingWorkers calling it is left.
    void settleInterruptedSends(int callingWorkers);
    void startWorkers(const std::shared_ptr<Run>& run, std::size_t accountCount);
    bool startWorker(const std::shared_ptr<Run>& run, std::size_t account);
    void finishStarting(const std::shared_ptr<Run>& run);
    // Ends a run whose caller stopped it: like StopRun, for that run alone.
    void endStoppedRun(const std::shared_ptr<Run>& run);
    void joinFinishedRuns();

    RunServices services_;
    RunPauses pauses_;
    std::atomic<bool> running_{false};
    std::atomic<bool> shutdownAfterRun_{false};
    std::atomic<int> runsBegun_{0};

    // Orders the beginnings and ends of runs with their lock events and the power-off; taken
    // before mutex_, never while a worker waits.
    std::mutex transitionMutex_;
    mutable std::mutex mutex_; // guards runs_, live_ and each run's counts
    std::vector<std::shared_ptr<Run>> runs_;
    int live_ = 0;
    std::map<std::string, int> newestRunOfDay_; // guarded by mutex_
    CatchUpRules catchUpRules_;                 // guarded by mutex_
    SignInRests signInRests_;
};

// The message shown when a worker thread cannot be started.
std::string WorkerStartFailedMessage();

} // namespace vemto
