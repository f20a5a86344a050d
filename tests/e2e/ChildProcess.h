#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vemto::test {

// A program run as a child process: its standard input from a text, its standard output and
// error into files of a folder, its environment that of the test with some variables set.
// Killed, if it still runs, when this object goes (and when the test program dies).
// ChildProcessPosix.cpp: fork and execve; ChildProcessWindows.cpp: CreateProcess in a job.
class ChildProcess {
public:
    struct Setup {
        std::filesystem::path program;
        std::vector<std::string> args;
        std::map<std::string, std::string> environment; // set on top of the test's own
        std::string input;
        std::filesystem::path outputDir; // where its output files go
    };

    explicit ChildProcess(const Setup& setup);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits for the program to end: its exit status (128 + the signal when a signal ended it),
    // or nothing when it still runs after timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    // Waits until its standard output holds text; false after timeout or once it has ended
    // without it.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout);
    // Sends a POSIX signal (Windows has none: the Windows build never calls it).
    void signal(int number) const;

    std::string out() const;
    std::string err() const;

private:
    std::intptr_t pid_ = -1; // the process id; on Windows the process HANDLE
    std::intptr_t job_ = 0;  // Windows: the job that ends the process with the test program
    std::optional<int> status_;
    std::filesystem::path outFile_;
    std::filesystem::path errFile_;
};

// Runs a program to its end (at most timeout) and returns it for its status and output.
struct Finished {
    int status = -1;
    std::string out;
    std::string err;
};
Finished RunToEnd(const ChildProcess::Setup& setup,
                  std::chrono::milliseconds timeout = std::chrono::seconds(60));

} // namespace vemto::test
