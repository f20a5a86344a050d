#pragma once

#include "ChildProcess.h"
#include "support/FakeMarketplace.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vemto::test {

// Vemto as a user installs it, in a temp folder: copies of the programs with a fresh database
// beside them (made by vemto-initdb), pointed at the marketplace simulator. Every program runs
// with its configuration, key file and autostart folder inside the temp folder.
class InstalledVemto {
public:
    explicit InstalledVemto(const FakeMarketplace& market);

    // Runs vemto-cli to its end.
    Finished cli(const std::vector<std::string>& args, const std::string& input = {}) const;
    // Starts vemto-cli and returns at once.
    std::unique_ptr<ChildProcess> startCli(const std::vector<std::string>& args) const;
    // Starts the window (offscreen) from a copy of program beside the same database.
    std::unique_ptr<ChildProcess> startWindow(const std::filesystem::path& program) const;

    const std::filesystem::path& folder() const { return dir_.path(); }
    std::filesystem::path database() const { return dir_ / "Wsvemto.dll"; }
    // Every byte of the database files (the database and its write-ahead log).
    std::string databaseBytes() const;

private:
    ChildProcess::Setup setup(const std::filesystem::path& program, const std::vector<std::string>& args,
                              const std::string& input = {}) const;

    TempDir dir_;
    std::map<std::string, std::string> environment_;
};

// The local time of day of t as "HH:MM:SS" (TZ decides the zone).
std::string LocalTimeText(std::chrono::system_clock::time_point t);
// The instant, in milliseconds since 1970, of the time of day text on the local date of day.
std::int64_t LocalInstantMs(std::chrono::system_clock::time_point day, const std::string& timeText);
// Seconds from t to the next local midnight.
long SecondsToMidnight(std::chrono::system_clock::time_point t);

} // namespace vemto::test
