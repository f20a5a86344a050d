#pragma once

#include <string>
#include <windows.h>

namespace vemto::test {

// Starts a suspended process for a test. Wine's server now and then refuses a start while
// another program of the test run starts or ends; a missing program is refused every time, so a
// few tries tell the two apart. Throws with the system's error code when every try fails.
PROCESS_INFORMATION StartSuspendedProcess(std::wstring& commandLine, DWORD creationFlags, void* environment,
                                          STARTUPINFOW& startup, const std::string& programName);

} // namespace vemto::test
