#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vemto {

// One run of a program of the user's, started without a shell: its standard input is empty and
// its output goes to standard error. One implementation per system (ProgramRunPosix.cpp,
// ProgramRunWindows.cpp).
class ProgramRun {
public:
    using Variables = std::vector<std::pair<std::string, std::string>>;

    // Starts command (the program, found on PATH, and its arguments) with variables added to
    // this process's environment. Throws std::runtime_error with the reason when it cannot.
    static std::unique_ptr<ProgramRun> start(const std::vector<std::string>& command,
                                             const Variables& variables);

    virtual ~ProgramRun() = default;
    // Whether it has ended (and, once it has, nothing of it is left behind).
    virtual bool ended() = 0;
    // Stops it and what it started, and waits until it has ended.
    virtual void stop() = 0;
};

} // namespace vemto
