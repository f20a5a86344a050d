#pragma once

#include "e2e/ChildProcess.h"
#include "support/FakeMarketplace.h"
#include "support/TempDir.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vemto::test {

// Limits a command runs under: as on a machine whose disk is full, or whose files the user
// may not write.
struct RunLimits {
    std::optional<long> largestFileBytes; // writes beyond this size fail (a full disk)
    bool unprivileged = false;            // as the user "nobody" (needs a root test run)
};

// Vemto as a user installs it, in a temp folder: vemto-cli with a fresh database beside it
// (made by vemto-initdb), pointed at the marketplace simulator, with its configuration, key
// file, autostart and temp folders inside the folder too.
class Installation {
public:
    explicit Installation(const FakeMarketplace& market);

    // Runs vemto-cli to its end.
    Finished cli(const std::vector<std::string>& args, const std::string& input = {},
                 const RunLimits& limits = {}) const;
    // Starts vemto-cli and returns at once.
    std::unique_ptr<ChildProcess> startCli(const std::vector<std::string>& args) const;

    const std::filesystem::path& folder() const { return dir_.path(); }
    std::filesystem::path database() const { return dir_ / "Wsvemto.dll"; }
    // True for the files that the test put in the folder (the program, the files the commands'
    // standard input came from), false for those that Vemto wrote.
    bool placedByTheTest(const std::filesystem::path& file) const;

    // Gives the folder and all in it to the unprivileged user, or takes it back.
    void handOver(bool toUnprivileged) const;

private:
    ChildProcess::Setup setup(const std::vector<std::string>& args, const std::string& input,
                              const RunLimits& limits) const;

    TempDir dir_;
    std::map<std::string, std::string> environment_;
};

// The user and group id of "nobody", that unprivileged runs take.
inline constexpr unsigned kUnprivilegedId = 65534;
// True when the test runs as root (file modes then bind only unprivileged runs).
bool RunningAsRoot();

} // namespace vemto::test
