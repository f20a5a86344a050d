#pragma once

#include <string>
#include <vector>

namespace vemto {

// Runs a program found on PATH with the given arguments (no shell involved) and waits for it.
// Returns its exit status, or -1 when it could not be started.
int RunProgram(const std::vector<std::string>& arguments);

} // namespace vemto
