/*
 * Turns SIGINT and SIGTERM into calls of the handler on one thread that waits in sigwait. The
 * signals must be blocked before that thread starts: it inherits the mask, and sigwait needs them
 * blocked.
 */
#include "cli/SignalStop.h"

#include <pthread.h>
#include <signal.h>
#include <thread>

namespace vemto {

namespace {

// Sent by the destructor to end the watching thread.
constexpr int kEndSignal = SIGUSR1;

} // namespace

struct SignalStop::Watch {
    std::function<void(int)> handler;
    sigset_t signals;
    std::thread thread;

    void run() {
        int count = 0;
        for (;;) {
            int received = 0;
            if (sigwait(&signals, &received) != 0 || received == kEndSignal) {
                return;
            }
            // Runs on the watching thread, so the destructor's join waits for a handler still at
            // work, and the handler must not destroy the SignalStop itself.
            handler(++count);
        }
    }
};

SignalStop::SignalStop(std::function<void(int count)> handler)
    : watch_(new Watch{std::move(handler), {}, {}}) {
    sigemptyset(&watch_->signals);
    sigaddset(&watch_->signals, SIGINT);
    sigaddset(&watch_->signals, SIGTERM);
    sigaddset(&watch_->signals, kEndSignal);
    pthread_sigmask(SIG_BLOCK, &watch_->signals, nullptr);
    watch_->thread = std::thread([this] { watch_->run(); });
}

SignalStop::~SignalStop() {
    // Aimed at the watching thread, where the signal is blocked and so ends the sigwait instead of
    // the process.
    pthread_kill(watch_->thread.native_handle(), kEndSignal);
    watch_->thread.join();
}

} // namespace vemto
