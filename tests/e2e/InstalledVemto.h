#pragma once

#include "ChildProcess.h"
#include "support/FakeMarketplace.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

#include <chrono>
#include <cstdint>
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

// Vemto as a user installs it, in a temp folder: copies of the programs with a fresh database
// beside them (made by vemto-initdb), pointed at the marketplace simulator. Every program runs
// with its configuration, key file, autostart and temp folders inside the temp folder.
class InstalledVemto {
public:
    explicit InstalledVemto(const FakeMarketplace& market);

    // Runs vemto-cli to its end.
    Finished cli(const std::vector<std::string>& args, const std::string& input = {},
                 const RunLimits& limits = {}) const;
    // Starts vemto-cli and returns at once.
    std::unique_ptr<ChildProcess> startCli(const std::vector<std::string>& args) const;
    // Starts the window (offscreen) from a copy of program beside the same database.
    std::unique_ptr<ChildProcess> startWindow(const std::filesystem::path& program) const;

    const std::filesystem::path& folder() const { return dir_.path(); }
    std::filesystem::path database() const { return dir_ / "Wsvemto.dll"; }
    // Every byte of the database files (the database and its write-ahead log).
    std::string databaseBytes() const;
    // True for the files that the test put in the folder (the programs, the files the commands'
    // standard input came from), false for those that Vemto wrote.
    bool placedByTheTest(const std::filesystem::path& file) const;
    // Gives the folder and all in it to the unprivileged user, or takes it back (POSIX only,
    // InstalledVemtoPosix.cpp: the tests that run commands as another user are Linux's).
    void handOver(bool toUnprivileged) const;

private:
    ChildProcess::Setup setup(const std::filesystem::path& program, const std::vector<std::string>& args,
                              const std::string& input = {}, const RunLimits& limits = {}) const;

    TempDir dir_;
    std::map<std::string, std::string> environment_;
};

// The user and group id of "nobody", that unprivileged runs take.
inline constexpr unsigned kUnprivilegedId = 65534;

// The local time of day of t as "HH:MM:SS" (TZ decides the zone).
std::string LocalTimeText(std::chrono::system_clock::time_point t);
// The instant, in milliseconds since 1970, of the time of day text on the local date of day.
std::int64_t LocalInstantMs(std::chrono::system_clock::time_point day, const std::string& timeText);
// Seconds from t to the next local midnight.
long SecondsToMidnight(std::chrono::system_clock::time_point t);

} // namespace vemto::test
