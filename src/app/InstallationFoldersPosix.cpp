/*
 * Answers both folder questions with values fixed when the program is built.
 */
#include "app/InstallationFolders.h"

namespace vemto {

std::filesystem::path InstalledProgramDirectory() {
    return VEMTO_INSTALLED_PROGRAM_DIRECTORY;
}

std::filesystem::path UserDataFolderName() {
    return "vemto";
}

} // namespace vemto
