#pragma once

#include <string>

namespace vemto::test {

// What the tests do differently on each system (TestPlatformPosix.cpp, TestPlatformWindows.cpp).

// Sets or removes a variable of this process's environment (inherited by the programs it starts).
void SetEnvironment(const char* name, const std::string& value);
void UnsetEnvironment(const char* name);

// True where files have POSIX modes that the system enforces (0600, read-only for its owner),
// false on Windows, whose access lists the Windows tests check instead.
bool HasPosixFileModes();

// True in the Windows build (under Wine or on Windows).
bool RunsOnWindows();

// True when the test runs as root (who may write any file, whatever its mode).
bool RunningAsRoot();

// The message of a test skipped because it checks POSIX file modes.
inline constexpr const char* kNoPosixFileModes =
    "checks POSIX file modes, which Windows does not have (it has access lists)";

} // namespace vemto::test
