#pragma once

#include <filesystem>

namespace vemto {

// Where the window and vemto-cli find their database when none is named (--db):
// - Wsvemto.dll beside the program wins (a portable copy, a build tree);
// - otherwise a program that runs from the folder it was installed to (installedProgramDirectory:
//   /usr/bin for the Debian package, the installer's folder on Windows) keeps a database per user in
//   userDataDirectory, made on first use as vemto-initdb makes it;
// - otherwise it is Wsvemto.dll beside the program, and the start-up says that it is missing.
struct DatabaseLocation {
    std::filesystem::path file;
    bool perUser = false; // in the user's data folder: made when missing
};

DatabaseLocation ChooseDatabaseLocation(const std::filesystem::path& programDirectory,
                                        const std::filesystem::path& installedProgramDirectory,
                                        const std::filesystem::path& userDataDirectory);

// The rule above for the running program, the folder an installer put it in
// (app/InstallationFolders.h) and UserDataDirectory().
DatabaseLocation DefaultDatabaseLocation();

// $XDG_DATA_HOME/vemto, or ~/.local/share/vemto when XDG_DATA_HOME is unset, empty or relative;
// %LOCALAPPDATA%\Vemto on Windows (store/SystemEnvironment.h).
std::filesystem::path UserDataDirectory();

// Makes a per-user database with its folders when it does not exist yet; leaves any other
// location alone. Throws std::runtime_error when it cannot be made.
void PrepareDatabase(const DatabaseLocation& location);

} // namespace vemto
