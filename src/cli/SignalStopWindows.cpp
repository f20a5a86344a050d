#include "cli/SignalStop.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <windows.h>

namespace vemto {

struct SignalStop::Watch {
    std::function<void(int)> handler;
    std::atomic<int> count{0};
    std::mutex mutex;
    std::condition_variable ended;
    bool over = false;
};

namespace {

// The console calls a plain function; there is one SignalStop in the program.
std::atomic<SignalStop::Watch*> gWatch{nullptr};

// Windows ends the program once this returns for a closed console, a log-off or a shut-down
// (and after 5 s in any case): wait up to this long for the command to end cleanly first.
constexpr auto kCleanEndWait = std::chrono::milliseconds(4500);

BOOL WINAPI OnConsoleEvent(DWORD event) {
    SignalStop::Watch* watch = gWatch.load();
    if (!watch) {
        return FALSE; // the default: end the program
    }
    watch->handler(++watch->count);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        std::unique_lock lock(watch->mutex);
        watch->ended.wait_for(lock, kCleanEndWait, [watch] { return watch->over; });
    }
    return TRUE;
}

} // namespace

SignalStop::SignalStop(std::function<void(int count)> handler) : watch_(new Watch) {
    watch_->handler = std::move(handler);
    gWatch = watch_.get();
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

SignalStop::~SignalStop() {
    {
        std::lock_guard lock(watch_->mutex);
        watch_->over = true;
    }
    watch_->ended.notify_all();
    // A handler that runs now still has its Watch: it is left alive, as the program ends.
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    gWatch = nullptr;
    static_cast<void>(watch_.release());
}

} // namespace vemto
