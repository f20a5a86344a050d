/*
 * Starts a program with fork and execve, its three standard streams tied to files named after the
 * program and a counter. Arguments and environment are built before the fork, so the child
 * allocates nothing between fork and execve. After that status_ steers the object: it stays empty
 * until wait() has collected the child, and from then on neither wait(), signal() nor the
 * destructor uses the process id again.
 */
#include "ChildProcess.h"

#include "support/TestFiles.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vemto::test {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& overrides) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // An overridden variable is left out here and added below, so its name does not appear
        // twice.
        if (!overrides.contains(text.substr(0, text.find('=')))) {
            entries.push_back(text);
        }
    }
    for (const auto& [name, value] : overrides) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

int OpenOrFail(const std::filesystem::path& file, int flags) {
    // The descriptor closes itself at execve. The copies that dup2 makes do not inherit the flag,
    // so streams 0, 1 and 2 stay open in the new program.
    const int fd = ::open(file.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + file.string());
    }
    return fd;
}

} // namespace

ChildProcess::ChildProcess(const Setup& setup) {
    static std::atomic<int> counter{0};
    const std::string stem = setup.program.filename().string() + "-" + std::to_string(++counter);
    outFile_ = setup.outputDir / (stem + ".out");
    errFile_ = setup.outputDir / (stem + ".err");
    const std::filesystem::path inFile = setup.outputDir / (stem + ".in");
    std::ofstream(inFile, std::ios::binary) << setup.input;

    const int in = OpenOrFail(inFile, O_RDONLY);
    const int out = OpenOrFail(outFile_, O_WRONLY | O_CREAT | O_TRUNC);
    const int err = OpenOrFail(errFile_, O_WRONLY | O_CREAT | O_TRUNC);

    const std::string program = setup.program.string();
    std::vector<std::string> args{program};
    args.insert(args.end(), setup.args.begin(), setup.args.end());
    std::vector<char*> argv;
    for (std::string& arg : args) {
        // Points into the strings of args, which must stay unchanged until execve.
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment = EnvironmentWith(setup.environment);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL); // goes with the test program, however that ends
        // If the test program died before prctl took effect, no death signal would come; a changed
        // parent id reveals that.
        if (getppid() != parent) {
            _exit(127);
        }
        // The test program may block signals in its threads; the child starts with none blocked.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and buffers copied from
        // the test program.
        _exit(127);
    }
    ::close(in);
    ::close(out);
    ::close(err);
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
}

ChildProcess::~ChildProcess() {
    if (!status_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        // Collects the killed child, which would otherwise remain as a zombie.
        waitpid(pid_, nullptr, 0);
    }
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int status = 0;
        // Asked before the deadline is checked, so a timeout of zero still notices a program that
        // has ended.
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            // A program killed by SIGKILL, signal 9, gives 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else if (ended < 0 || std::chrono::steady_clock::now() >= giveUp) {
            break;
        } else {
            std::this_thread::sleep_for(kPollInterval);
        }
    }
    return status_;
}

void ChildProcess::signal(int number) const {
    // Once the child is collected, the system may give its id to another process.
    if (!status_) {
        ::kill(pid_, number);
    }
}

} // namespace vemto::test
