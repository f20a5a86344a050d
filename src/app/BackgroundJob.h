#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace vemto {

// One piece of background work at a time, on a thread of its own: a download, an immediate
// repost, the start of a run. Its thread is joined only once its work has returned (the thread
// then only ends) or after a stop request, which cuts every wait of the work short (a box the
// work waits for included): no thread joins one that may be waiting for it.
class BackgroundJob {
public:
    using Work = std::function<void(std::stop_token)>;

    BackgroundJob() = default;
    // Stops the work and waits for its thread.
    ~BackgroundJob();

    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Starts work on a new thread; false when the work started before is still running. Once work
    // has returned the job counts as finished (running() is false, the next may start), and then
    // finished runs on the same thread: whoever it tells may start the next job at once. Throws
    // std::system_error when no thread can be made.
    bool start(Work work, std::function<void()> finished = {});
    // Stops the work started before, if any, waits for its thread, and starts work.
    void restart(Work work);
    bool running() const { return running_; }
    // Asks the work to stop and waits for its thread to end.
    void stop();
    // Asks the work to stop and returns at once: for the window's thread, which the work may be
    // waiting for. finished still runs when the work has returned.
    void requestStop();
    // Waits for the work's thread to end; a stop request on waiter stops the work first. Never
    // from a thread that the work may wait for (the window's).
    void wait(std::stop_token waiter);

private:
    // Both with mutex_ held.
    void launch(Work work, std::function<void()> finished);
    void stopThread();

    std::mutex mutex_; // guards thread_: the window and the daily reset may both start a run
    std::jthread thread_;
    std::atomic<bool> running_{false};
};

} // namespace vemto
