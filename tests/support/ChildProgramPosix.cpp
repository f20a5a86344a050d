/*
 * Runs a program through fork and execv, with its standard output tied to a pipe that readLine()
 * reads. The constructor returns as soon as the fork is done, so a program that cannot be started
 * shows only later, when readLine() meets the end of the pipe and throws. The destructor ends the
 * child and waits until it is reaped.
 */
#include "support/ChildProgram.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vemto::test {

namespace {

constexpr int kLineTimeoutMs = 10000;

} // namespace

struct ChildProgram::Handles {
    pid_t pid = -1;
    int output = -1; // read end of the program's standard output
};

ChildProgram::ChildProgram(const std::filesystem::path& program, const std::vector<std::string>& args)
    : handles_(std::make_unique<Handles>()) {
    const std::string file = program.string();
    std::vector<const char*> argv{file.c_str()};
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t parent = getpid();
    handles_->pid = fork();
    if (handles_->pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (handles_->pid == 0) {
        // The program goes with the test program, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have died before prctl() took effect, and then no signal would come; a
        // changed parent id shows that case.
        if (getppid() != parent) {
            _exit(1);
        }
        dup2(pipeFds[1], STDOUT_FILENO);
        execv(file.c_str(), const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    // While the parent kept this write end open, it would never see the end of the output after
    // the child exits.
    close(pipeFds[1]);
    handles_->output = pipeFds[0];
}

ChildProgram::~ChildProgram() {
    if (handles_->pid > 0) {
        kill(handles_->pid, SIGTERM);
        waitpid(handles_->pid, nullptr, 0);
    }
    if (handles_->output >= 0) {
        close(handles_->output);
    }
}

std::string ChildProgram::readLine() {
    std::string line;
    char c = 0;
    // Reads byte by byte, so nothing behind the line end is lost to the next call. The time limit
    // starts anew for each byte, and a line can have at most 199 characters.
    while (line.size() < 200) {
        pollfd ready{handles_->output, POLLIN, 0};
        if (poll(&ready, 1, kLineTimeoutMs) <= 0 || read(handles_->output, &c, 1) != 1) {
            break;
        }
        if (c == '\n') {
            return line;
        }
        line.push_back(c);
    }
    throw std::runtime_error("no line from the program: \"" + line + "\"");
}

} // namespace vemto::test
