#include "cli/FailureProgram.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vemto {

namespace {

// How often the thread looks after its running programs while they run.
constexpr auto kReapInterval = std::chrono::milliseconds(200);

// The environment of this process with the failure's variables set (replacing any inherited).
std::vector<std::string> FailureEnvironment(const HistoryEntry& entry) {
    const std::vector<std::pair<std::string, std::string>> added = {
        {"VEMTO_USER", entry.userName},
        {"VEMTO_GID", entry.gid},
        {"VEMTO_TITLE", entry.title},
        {"VEMTO_REASON", entry.detail},
    };
    std::vector<std::string> environment;
    for (char** variable = environ; variable && *variable; ++variable) {
        const std::string_view text(*variable);
        const bool replaced = std::any_of(
            added.begin(), added.end(), [&](const auto& pair) { return text.starts_with(pair.first + "="); });
        if (!replaced) {
            environment.emplace_back(text);
        }
    }
    for (const auto& [name, value] : added) {
        environment.push_back(name + "=" + value);
    }
    return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

FailureProgram::FailureProgram(std::vector<std::string> command,
                               std::function<void(const std::string&)> report, Limits limits)
    : command_(std::move(command)), report_(std::move(report)), limits_(limits),
      thread_([this](std::stop_token stop) { work(stop); }) {}

FailureProgram::~FailureProgram() {
    thread_.request_stop();
    changed_.notify_all();
    thread_.join();
    // Nothing is left behind holding our output open: what still runs ends with us.
    for (const Child& child : children_) {
        kill(-static_cast<pid_t>(child.pid), SIGTERM);
        waitpid(static_cast<pid_t>(child.pid), nullptr, 0);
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
        if (next) {
            start(*next);
        }
        reapAndKill();
    }
}

void FailureProgram::start(const HistoryEntry& entry) {
    std::vector<std::string> arguments = command_;
    std::vector<std::string> environment = FailureEnvironment(entry);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    // A process group of its own, so that stopping it stops what it started, too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        report_("--on-failure: " + command_.front() + ": " + std::strerror(error));
        return;
    }
    children_.push_back({static_cast<long>(pid), std::chrono::steady_clock::now()});
}

void FailureProgram::reapAndKill() {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(children_, [&](const Child& child) {
        const pid_t pid = static_cast<pid_t>(child.pid);
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return true;
        }
        if (now - child.started > limits_.timeLimit) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            report_("--on-failure: " + command_.front() + " ran too long and was stopped");
            return true;
        }
        return false;
    });
}

} // namespace vemto
