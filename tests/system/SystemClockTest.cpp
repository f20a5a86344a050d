#include "system/SystemClock.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace vemto {
namespace {

using namespace std::chrono_literals;

// A stop that meets the end of a wait, round after round, as when a run is stopped while its
// worker waits: every wait ends, and so does the thread that stops and joins it. The Windows
// build once lost the stop's wake-up in std::stop_callback now and then (a few hundred rounds
// were enough to hang under Wine); a round that does not end fails here instead of hanging.
TEST(SystemClockTest, EveryWaitEndsWhenItsStopMeetsItsDeadline) {
    constexpr int kRounds = 500;
    // Shared with the thread of the rounds, which is left behind if a round never ends.
    const auto ended = std::make_shared<std::atomic<int>>(0);
    std::thread rounds([ended] {
        SystemClock clock;
        for (int i = 0; i < kRounds; ++i) {
            std::jthread waiter([&clock](std::stop_token stop) { clock.waitFor(1ms, stop); });
            waiter.request_stop();
            waiter.join();
            ++*ended;
        }
    });
    // Progress is watched, not the whole: a slow machine only takes longer.
    int seen = 0;
    for (auto lastStep = std::chrono::steady_clock::now();
         *ended < kRounds && std::chrono::steady_clock::now() - lastStep < 10s;) {
        std::this_thread::sleep_for(10ms);
        if (*ended != seen) {
            seen = *ended;
            lastStep = std::chrono::steady_clock::now();
        }
    }
    const int done = *ended;
    if (done == kRounds) {
        rounds.join();
    } else {
        rounds.detach();
    }
    EXPECT_EQ(done, kRounds) << "a wait stopped while it ended never returned";
}

} // namespace
} // namespace vemto
