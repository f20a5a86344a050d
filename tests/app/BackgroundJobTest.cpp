/*
 * Checks that a job runs one work at a time, reports its end and can be stopped, restarted or
 * waited for. A Gate holds the work at a known point, so the tests need no sleeps: opening it lets
 * the work end normally, and leaving it shut means that only a stop request can end it.
 */
#include "app/BackgroundJob.h"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace vemto {
namespace {

// A gate that work waits at until the test opens it (or the work's stop is requested).
class Gate {
public:
    // True when opened, false when stopped first.
    bool pass(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        // The stop token wakes this wait without a notification. The result is the state of open_,
        // so a gate already open passes even when a stop was requested.
        return changed_.wait(lock, stop, [this] { return open_; });
    }
    void open() {
        {
            // The flag changes under the mutex; otherwise a waiter that had just found it false
            // could miss the notification and sleep on.
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool open_ = false;
};

TEST(BackgroundJobTest, OneWorkAtATimeAndItsEndIsToldOnceItCountsAsFinished) {
    BackgroundJob job;
    Gate gate;
    std::mutex mutex;
    std::condition_variable told;
    // Starts as true, so the check below can pass only if the callback really saw the job as not
    // running.
    bool runningWhenTold = true;
    int ends = 0;
    const auto finished = [&] {
        std::lock_guard lock(mutex);
        runningWhenTold = job.running();
        ++ends;
        told.notify_all();
    };
    ASSERT_TRUE(job.start([&](std::stop_token stop) { gate.pass(stop); }, finished));
    EXPECT_TRUE(job.running());
    EXPECT_FALSE(job.start([](std::stop_token) { ADD_FAILURE() << "a second work while the first runs"; }));

    gate.open();
    {
        std::unique_lock lock(mutex);
        told.wait(lock, [&] { return ends == 1; });
        EXPECT_FALSE(runningWhenTold) << "whoever hears of the end may start the next at once";
    }
    bool second = false;
    ASSERT_TRUE(job.start([&](std::stop_token) { second = true; }));
    // An empty stop token never asks for a stop, so this waits for the work's own end. Only then
    // may the plain bool be read.
    job.wait({});
    EXPECT_TRUE(second);
    EXPECT_FALSE(job.running());
}

TEST(BackgroundJobTest, StopAndRestartCutTheWaitingWorkShort) {
    BackgroundJob job;
    Gate never;
    std::atomic<int> stopped{0};
    const auto waitForever = [&](std::stop_token stop) {
        if (!never.pass(stop)) {
            ++stopped;
        }
    };
    ASSERT_TRUE(job.start(waitForever));
    job.restart(waitForever); // the first is stopped and joined before the second starts
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(job.running());
    job.stop();
    EXPECT_EQ(stopped, 2);
    EXPECT_FALSE(job.running());
}

TEST(BackgroundJobTest, AWaiterStoppedStopsTheWork) {
    BackgroundJob job;
    Gate never;
    bool stopped = false;
    ASSERT_TRUE(job.start([&](std::stop_token stop) { stopped = !never.pass(stop); }));
    std::stop_source waiter;
    // The request may come before or during the wait; either way wait() must stop the work and
    // return only after it has ended.
    std::jthread signal([&] { waiter.request_stop(); });
    job.wait(waiter.get_token());
    EXPECT_TRUE(stopped);
}

} // namespace
} // namespace vemto
