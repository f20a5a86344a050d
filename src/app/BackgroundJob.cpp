/*
 * Runs work on a jthread, with running_ telling whether it is still busy. The flag falls when the
 * work returns, before finished is called, so a thread can outlive its job; start() joins such a
 * thread before making the next. mutex_ serializes the calls that touch thread_.
 */
#include "app/BackgroundJob.h"

namespace vemto {

BackgroundJob::~BackgroundJob() {
    stop();
}

bool BackgroundJob::start(Work work, std::function<void()> finished) {
    std::lock_guard lock(mutex_);
    if (running_) {
        return false;
    }
    if (thread_.joinable()) {
        thread_.join(); // its work has returned: the thread only ends
    }
    launch(std::move(work), std::move(finished));
    return true;
}

void BackgroundJob::restart(Work work) {
    std::lock_guard lock(mutex_);
    stopThread();
    launch(std::move(work), {});
}

void BackgroundJob::stop() {
    std::lock_guard lock(mutex_);
    stopThread();
}

void BackgroundJob::requestStop() {
    std::lock_guard lock(mutex_);
    thread_.request_stop();
}

void BackgroundJob::wait(std::stop_token waiter) {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) {
        return;
    }
    // Registered before the join, which blocks. If waiter is stopped already, the callback runs at
    // once.
    std::stop_callback stopWithWaiter(
        waiter, [source = thread_.get_stop_source()]() mutable { source.request_stop(); });
    thread_.join();
}

void BackgroundJob::launch(Work work, std::function<void()> finished) {
    // Set before the thread exists: set afterwards, it could overwrite the false of work that had
    // already returned.
    running_ = true;
    try {
        thread_ = std::jthread(
            [this, work = std::move(work), finished = std::move(finished)](std::stop_token stop) {
                work(stop);
                running_ = false;
                if (finished) {
                    finished();
                }
            });
    } catch (...) {
        running_ = false;
        throw;
    }
}

void BackgroundJob::stopThread() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

} // namespace vemto
