#pragma once

#include "cli/ProgramRun.h"
#include "store/HistoryTable.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vemto {

// Runs a program of the user's for every failed repost (vemto-cli run --on-failure), without a
// shell: the program and its arguments as given, with VEMTO_USER, VEMTO_GID, VEMTO_TITLE and
// VEMTO_REASON added to its environment. Its standard input is empty and its output goes to
// standard error, so the event lines stay clean. The programs are started on a thread of
// their own: a slow, hanging or failing program never holds a repost up. At most a few run at
// once (the rest wait their turn); one that runs too long is killed, and those still running
// when vemto-cli ends are stopped with it.
class FailureProgram {
public:
    struct Limits {
        std::size_t running = 4;
        std::chrono::milliseconds timeLimit = std::chrono::minutes(2);
    };

    // report is told (on the program's thread) when a program cannot be started.
    FailureProgram(std::vector<std::string> command, std::function<void(const std::string&)> report,
                   Limits limits);
    FailureProgram(std::vector<std::string> command, std::function<void(const std::string&)> report)
        : FailureProgram(std::move(command), std::move(report), Limits{}) {}
    // Starts no further program and stops those still running, with what they started.
    ~FailureProgram();

    FailureProgram(const FailureProgram&) = delete;
    FailureProgram& operator=(const FailureProgram&) = delete;

    // Queues a run of the program for a failure; returns at once.
    void failed(const HistoryEntry& entry);

private:
    struct Child {
        std::unique_ptr<ProgramRun> run;
        std::chrono::steady_clock::time_point started;
    };

    void work(std::stop_token stop);
    void start(const HistoryEntry& entry);
    void reapAndKill();

    std::vector<std::string> command_;
    std::function<void(const std::string&)> report_;
    Limits limits_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<HistoryEntry> queue_;
    std::vector<Child> children_; // the worker thread's alone
    std::jthread thread_;
};

} // namespace vemto
