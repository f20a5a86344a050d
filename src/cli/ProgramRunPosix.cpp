/*
 * Starts a program with posix_spawnp and tracks it by its process id. start prepares the argument
 * and environment arrays, redirects the standard streams and puts the child in its own process
 * group; the PosixProgramRun it returns then polls for the end or kills the group.
 */
#include "cli/ProgramRun.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vemto {

namespace {

// The environment of this process with variables set (replacing any inherited).
std::vector<std::string> Environment(const ProgramRun::Variables& variables) {
    std::vector<std::string> environment;
    for (char** variable = environ; variable && *variable; ++variable) {
        const std::string_view text(*variable);
        // The "=" makes the whole name match: a variable GID replaces "GID=7" but leaves "GIDS=7".
        const bool replaced = std::any_of(variables.begin(), variables.end(), [&](const auto& pair) {
            return text.starts_with(pair.first + "=");
        });
        if (!replaced) {
            environment.emplace_back(text);
        }
    }
    for (const auto& [name, value] : variables) {
        environment.push_back(name + "=" + value);
    }
    return environment;
}

// The pointers refer into texts, which must stay alive and unchanged while they are used. The
// closing nullptr marks the end of the array for the spawn call.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

class PosixProgramRun : public ProgramRun {
public:
    explicit PosixProgramRun(pid_t pid) : pid_(pid) {}

    // WNOHANG makes this a poll: waitpid gives 0 while the child runs and its pid once it is
    // reaped. ended_ must remember that, since a reaped pid may be reused and must not be waited
    // for or killed again.
    bool ended() override {
        if (!ended_ && waitpid(pid_, nullptr, WNOHANG) == pid_) {
            ended_ = true;
        }
        return ended_;
    }

    void stop() override {
        if (!ended_) {
            kill(-pid_, SIGKILL); // its process group: what it started ends too
            // SIGKILL does not wait; this blocks until the child is gone and reaps it, so no
            // zombie stays.
            waitpid(pid_, nullptr, 0);
            ended_ = true;
        }
    }

private:
    pid_t pid_;
    bool ended_ = false;
};

} // namespace

std::unique_ptr<ProgramRun> ProgramRun::start(const std::vector<std::string>& command,
                                              const Variables& variables) {
    std::vector<std::string> arguments = command;
    std::vector<std::string> environment = Environment(variables);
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
    // Group 0 means the child's own pid becomes the group id, which kill(-pid_) in stop relies on.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    // The error number is the return value, not errno, so the cleanup below cannot overwrite it.
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw std::runtime_error(std::strerror(error));
    }
    return std::make_unique<PosixProgramRun>(pid);
}

} // namespace vemto
