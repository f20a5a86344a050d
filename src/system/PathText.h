#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vemto {

// A path as the UTF-8 text the rest of the program speaks, and back. path::string() and a path
// made from a std::string use the ANSI code page on Windows, which loses Chinese folder names;
// on Linux both ways keep the bytes as they are.
std::string PathToUtf8(const std::filesystem::path& path);
std::filesystem::path PathFromUtf8(std::string_view text);

} // namespace vemto
