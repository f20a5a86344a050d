#pragma once

#include <filesystem>
#include <string_view>

namespace vemto {

// Makes a file that its user alone may read and write, with its folders, and writes contents
// to the disk before returning: a key that a crash could lose would lock every stored password
// away. Mode 0600 in a folder of mode 0700 on POSIX (PrivateFilePosix.cpp); on Windows a file
// whose access list names the user alone (PrivateFileWindows.cpp).
// Returns false, touching nothing, when the file exists already (another program made it
// first); throws std::runtime_error saying why when it cannot be made or written.
bool CreatePrivateFile(const std::filesystem::path& file, std::string_view contents);

} // namespace vemto
