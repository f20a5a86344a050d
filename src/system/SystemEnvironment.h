#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vemto {

// What the system tells a program about itself and its user, as each system tells it
// (SystemEnvironmentPosix.cpp, SystemEnvironmentWindows.cpp), in the program's UTF-8.

// The running program's file; empty when the system does not tell.
std::filesystem::path RunningProgramFile();

// The program's arguments after its name, as UTF-8 (Windows: from the wide command line, since
// argv holds them in the ANSI code page).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Makes the console take and show UTF-8 and the standard streams pass bytes unchanged
// (Windows: the console's code pages, no "\r\n" for "\n"); nothing to do on POSIX.
void UseUtf8Console();

// A path named by an environment variable; nothing when it is unset or empty.
std::optional<std::filesystem::path> EnvironmentPath(const char* name);

// Where this user's settings live: $XDG_CONFIG_HOME, else ~/.config; %LOCALAPPDATA% on Windows.
std::filesystem::path UserConfigHome();

// Where this user's data lives: $XDG_DATA_HOME when absolute, else ~/.local/share;
// %LOCALAPPDATA% on Windows.
std::filesystem::path UserDataHome();

} // namespace vemto
