#include "support/TestPlatform.h"

#include "system/PathText.h"

#include <cstdlib>

namespace vemto::test {

namespace {

std::wstring Wide(const std::string& utf8) {
    return PathFromUtf8(utf8).wstring(); // UTF-8 to UTF-16
}

} // namespace

void SetEnvironment(const char* name, const std::string& value) {
    // The C runtime's copy and the process's own block (what child processes get) together.
    _wputenv_s(Wide(name).c_str(), Wide(value).c_str());
}

void UnsetEnvironment(const char* name) {
    _wputenv_s(Wide(name).c_str(), L"");
}

bool HasPosixFileModes() {
    return false;
}

bool RunsOnWindows() {
    return true;
}

bool RunningAsRoot() {
    return false;
}

} // namespace vemto::test
