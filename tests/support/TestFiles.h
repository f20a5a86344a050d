#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vemto::test {

// Every byte of a file; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& file);

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

} // namespace vemto::test
