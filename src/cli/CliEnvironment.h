#pragma once

#include "app/DataLocation.h"
#include "app/Platform.h"
#include "cli/Console.h"
#include "run/platform/AutorunEntry.h"

#include <filesystem>
#include <stop_token>

namespace vemto {

// What the command line runs with: the console, the computer (its clock and the actions that
// change it), where its files are, and the stop request of SIGINT and SIGTERM. main() passes
// the real ones; tests pass string streams, recording fakes and temp folders.
struct CliEnvironment {
    Console& console;
    Platform platform;
    DatabaseLocation defaultDatabase;    // used when --db names none; made when per user
    std::filesystem::path keyFile;       // the password key file
    std::filesystem::path program;       // this program's file
    AutorunEntry& logOnEntry;            // the window's entry that "options --autorun" writes
    std::filesystem::path windowProgram; // the window's program file, which that entry starts
    std::stop_token stop;
};

} // namespace vemto
