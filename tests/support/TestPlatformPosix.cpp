/*
 * The POSIX side of the test platform functions, built on the C library's environment and user
 * calls.
 */
#include "support/TestPlatform.h"

#include <cstdlib>
#include <unistd.h>

namespace vemto::test {

void SetEnvironment(const char* name, const std::string& value) {
    setenv(name, value.c_str(), 1);
}

void UnsetEnvironment(const char* name) {
    unsetenv(name);
}

bool HasPosixFileModes() {
    return true;
}

bool RunsOnWindows() {
    return false;
}

bool RunningAsRoot() {
    // The effective user decides about file access.
    return ::geteuid() == 0;
}

} // namespace vemto::test
