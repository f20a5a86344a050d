/*
 * Starts the user's program for queued failures on one worker thread. failed() queues an entry
 * under the mutex; work() takes entries out while fewer than limits_.running programs run, start()
 * launches them, and reapAndKill() drops those that ended or ran too long. The queue is shared
 * between threads, while the children belong to the worker until the destructor has joined it.
 */
#include "cli/FailureProgram.h"

#include <optional>
#include <stdexcept>

namespace vemto {

namespace {

// How often the thread looks after its running programs while they run.
constexpr auto kReapInterval = std::chrono::milliseconds(200);

} // namespace

// thread_ is the last member, so what work() uses is built before the thread starts.
FailureProgram::FailureProgram(std::vector<std::string> command,
                               std::function<void(const std::string&)> report, Limits limits)
    : command_(std::move(command)), report_(std::move(report)), limits_(limits),
      thread_([this](std::stop_token stop) { work(stop); }) {}

FailureProgram::~FailureProgram() {
    // The join comes before children_ is touched, as the worker uses that list without a lock.
    // Failures still queued are dropped.
    thread_.request_stop();
    changed_.notify_all();
    thread_.join();
    // Nothing is left behind holding our output open: what still runs ends with us.
    for (Child& child : children_) {
        child.run->stop();
    }
}

void FailureProgram::failed(const HistoryEntry& entry) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(entry);
    }
    changed_.notify_all();
}

void FailureProgram::work(std::stop_token stop) {
    while (!stop.stop_requested()) {
        std::optional<HistoryEntry> next;
        {
            std::unique_lock lock(mutex_);
            const auto ready = [&] {
                return !queue_.empty() && children_.size() < limits_.running;
            };
            // Without a running program there is nothing to look after until a failure comes.
            if (children_.empty()) {
                changed_.wait(lock, stop, ready);
            } else {
                // When all places are taken a new failure cannot end this wait, so the timeout
                // lets reapAndKill() free a place for the next pass.
                changed_.wait_for(lock, stop, kReapInterval, ready);
            }
            if (stop.stop_requested()) {
                break;
            }
            if (ready()) {
                next = std::move(queue_.front());
                queue_.pop_front();
            }
        }
        // Started outside the lock, so failed() need not wait for a program launch.
        if (next) {
            start(*next);
        }
        reapAndKill();
    }
}

void FailureProgram::start(const HistoryEntry& entry) {
    try {
        children_.push_back({ProgramRun::start(command_, {{"VEMTO_USER", entry.userName},
                                                          {"VEMTO_GID", entry.gid},
                                                          {"VEMTO_TITLE", entry.title},
                                                          {"VEMTO_REASON", entry.detail}}),
                             std::chrono::steady_clock::now()});
    } catch (const std::runtime_error& error) {
        report_("--on-failure: " + command_.front() + ": " + error.what());
    }
}

void FailureProgram::reapAndKill() {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(children_, [&](Child& child) {
        // Looked at first, so a program that ended by itself is not reported as too slow.
        if (child.run->ended()) {
            return true;
        }
        if (now - child.started > limits_.timeLimit) {
            child.run->stop();
            report_("--on-failure: " + command_.front() + " ran too long and was stopped");
            return true;
        }
        return false;
    });
}

} // namespace vemto
