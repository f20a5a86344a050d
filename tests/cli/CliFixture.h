#pragma once

#include "cli/CliEnvironment.h"
#include "cli/UnchangedAutorunEntry.h"
#include "run/platform/XdgAutostartEntry.h"
#include "support/RecordingRunEvents.h"
#include "support/TestDatabase.h"
#include "system/SystemClock.h"

#include <sstream>
#include <stop_token>
#include <string>
#include <vector>

namespace vemto::test {

// What one command printed and how it ended.
struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
    // Standard output split into lines.
    std::vector<std::string> lines() const;
};

// Runs vemto-cli commands in this process on a temp database (the default database of the
// command line here) with string streams, the real clock and recording platform fakes.
class CliFixture {
public:
    CliFixture();

    // Runs the command with input as standard input; inIsTerminal and errIsTerminal pretend a
    // person at a terminal.
    CliResult run(const std::vector<std::string>& args, const std::string& input = {});

    std::filesystem::path keyFile() const { return db.dir() / "config" / "secret.key"; }
    // The tbl_goods column of an offer, as text.
    std::string offerColumn(const std::string& gid, const std::string& column);

    TestDatabase db;
    bool inIsTerminal = false;
    bool errIsTerminal = false;
    // Standard output takes nothing (a full disk, a closed pipe).
    bool outputBroken = false;
    // Every change of the terminal's echo, in order (false: typed characters hidden).
    std::vector<bool> echoChanges;
    SystemClock clock;
    RecordingPowerControl power;
    RecordingClockSetter clockSetter;
    UnchangedAutorunEntry autorun;
    // The window's log-on entry, in a folder of the test's own.
    XdgAutostartEntry logOnEntry{db.dir() / "autostart"};
    std::filesystem::path windowProgram = db.dir() / "vemto";
    std::stop_source stop;
};

} // namespace vemto::test
