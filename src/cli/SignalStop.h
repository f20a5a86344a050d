#pragma once

#include <functional>
#include <memory>

namespace vemto {

// Takes the requests to stop from outside: SIGINT and SIGTERM on POSIX, taken on a thread of
// its own, where the handler may do anything (request a stop, restore the terminal), instead
// of in a signal handler (SignalStopPosix.cpp); Ctrl+C, Ctrl+Break, closing the console, log-off
// and shut-down on Windows, which calls the handler on a thread of its own anyway
// (SignalStopWindows.cpp). Make it before any other thread: on POSIX the signals are blocked
// in the thread that makes it, and threads inherit that.
class SignalStop {
public:
    // handler gets the number of requests received so far (1 for the first).
    explicit SignalStop(std::function<void(int count)> handler);
    ~SignalStop();

    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

    // What each system keeps while it watches (public for the Windows console's plain callback).
    struct Watch;

private:
    std::unique_ptr<Watch> watch_;
};

} // namespace vemto
