#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vemto {

// The command line of program and args for CreateProcessW, quoted so that the C runtime's
// argument parsing gives every argument back unchanged (spaces, quotes, backslashes).
std::wstring WindowsCommandLine(const std::filesystem::path& program, const std::vector<std::string>& args);

} // namespace vemto
