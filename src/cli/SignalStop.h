#pragma once

#include <functional>
#include <signal.h>
#include <thread>

namespace vemto {

// Takes SIGINT and SIGTERM on a thread of its own, where the handler may do anything (request
// a stop, restore the terminal), instead of in a signal handler. Make it before any other
// thread: the signals are blocked in the thread that makes it, and threads inherit that.
class SignalStop {
public:
    // handler gets the number of signals received so far (1 for the first).
    explicit SignalStop(std::function<void(int count)> handler);
    ~SignalStop();

    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

private:
    void watch();

    std::function<void(int)> handler_;
    sigset_t signals_;
    std::thread thread_;
};

} // namespace vemto
