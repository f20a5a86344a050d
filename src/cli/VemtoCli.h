#pragma once

#include "cli/CliEnvironment.h"

#include <string>
#include <vector>

namespace vemto {

// vemto-cli with the arguments after the program's name: reads the global options, runs the
// command and returns the exit status (see ExitStatus.h).
int RunVemtoCli(const std::vector<std::string>& args, CliEnvironment& environment);

} // namespace vemto
