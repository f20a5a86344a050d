/*
 * Holds the parts of ChildProcess that are the same on both platforms: reading the output files,
 * and polling them on top of the platform's own wait().
 */
#include "ChildProcess.h"

#include "support/TestFiles.h"

#include <stdexcept>
#include <thread>

namespace vemto::test {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

} // namespace

bool ChildProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (out().find(text) != std::string::npos) {
            return true;
        }
        // The program may write the text between the look above and its end, so the output is read
        // once more before giving up.
        if (wait(std::chrono::milliseconds(0)) || std::chrono::steady_clock::now() >= giveUp) {
            return out().find(text) != std::string::npos;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

std::string ChildProcess::out() const {
    return ReadBytes(outFile_);
}

std::string ChildProcess::err() const {
    return ReadBytes(errFile_);
}

Finished RunToEnd(const ChildProcess::Setup& setup, std::chrono::milliseconds timeout) {
    ChildProcess process(setup);
    const std::optional<int> status = process.wait(timeout);
    // Throwing destroys process, whose destructor kills the program that is still running.
    if (!status) {
        throw std::runtime_error(setup.program.filename().string() + " did not end in time");
    }
    return {*status, process.out(), process.err()};
}

} // namespace vemto::test
