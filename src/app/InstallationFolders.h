#pragma once

#include <filesystem>

namespace vemto {

// Where an installed copy of the program lives, as each system's installer puts it
// (InstallationFoldersPosix.cpp, InstallationFoldersWindows.cpp).

// The folder the installer put the programs in: the build's install folder on Linux
// (CMAKE_INSTALL_FULL_BINDIR, /usr/bin for the Debian package); on Windows the folder the
// installer recorded for this user (InstallLocation of its entry in Apps & features), empty
// when Vemto is not installed.
std::filesystem::path InstalledProgramDirectory();

// The program's folder inside the user's data folder: "vemto" (lower case, as XDG folders are),
// "Vemto" on Windows.
std::filesystem::path UserDataFolderName();

} // namespace vemto
