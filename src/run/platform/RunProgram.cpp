/*
 * Spawns the program with this process's environment and blocks the calling thread until it has
 * ended.
 */
#include "run/platform/RunProgram.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace vemto {

int RunProgram(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return -1;
    }
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        // The pointers borrow the strings of arguments, which must stay unchanged until the spawn
        // returns.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    // A program ended by a signal has no exit status and gives -1 too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace vemto
