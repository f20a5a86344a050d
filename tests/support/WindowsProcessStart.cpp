/*
 * Starts a program for a test, trying again after a short pause when the system refuses.
 */
#include "support/WindowsProcessStart.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace vemto::test {

namespace {
constexpr int kStartAttempts = 3;
constexpr auto kPauseBetweenAttempts = std::chrono::milliseconds(200);
} // namespace

// The command line is not const because CreateProcessW may write into its buffer. The caller owns
// both returned handles and has to resume the thread.
PROCESS_INFORMATION StartSuspendedProcess(std::wstring& commandLine, DWORD creationFlags, void* environment,
                                          STARTUPINFOW& startup, const std::string& programName) {
    DWORD error = 0;
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        PROCESS_INFORMATION started{};
        // No application name: a bare program name is looked for beside the test program first.
        if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                           creationFlags | CREATE_SUSPENDED, environment, nullptr, &startup, &started)) {
            return started;
        }
        // Read at once, before another call can replace it; the last try's code is the one
        // reported.
        error = GetLastError();
        std::this_thread::sleep_for(kPauseBetweenAttempts);
    }
    throw std::runtime_error("cannot start " + programName + " (error " + std::to_string(error) + ")");
}

} // namespace vemto::test
