#include "cli/SignalStop.h"

#include <pthread.h>

namespace vemto {

namespace {

// Sent by the destructor to end the watching thread.
constexpr int kEndSignal = SIGUSR1;

} // namespace

SignalStop::SignalStop(std::function<void(int count)> handler) : handler_(std::move(handler)) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, kEndSignal);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    thread_ = std::thread([this] { watch(); });
}

SignalStop::~SignalStop() {
    pthread_kill(thread_.native_handle(), kEndSignal);
    thread_.join();
}

void SignalStop::watch() {
    int count = 0;
    for (;;) {
        int received = 0;
        if (sigwait(&signals_, &received) != 0 || received == kEndSignal) {
            return;
        }
        handler_(++count);
    }
}

} // namespace vemto
