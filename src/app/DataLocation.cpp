/*
 * Picks the database path and, for a per-user location, makes the folder and the file.
 * ChooseDatabaseLocation() decides from the paths it is given, and DefaultDatabaseLocation() feeds
 * it those of the running program. The perUser flag carries the choice to PrepareDatabase(), which
 * acts only when it is set.
 */
#include "app/DataLocation.h"

#include "app/InstallationFolders.h"
#include "store/DatabaseFile.h"
#include "system/PathText.h"
#include "system/SystemEnvironment.h"

#include <stdexcept>
#include <system_error>

namespace vemto {

namespace {

// equivalent() compares the directories themselves, so a symlinked path to the same folder
// matches. An empty path or an error counts as different, which leads the caller to the file
// beside the program.
bool SameDirectory(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a.empty() || b.empty()) {
        return false;
    }
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

} // namespace

DatabaseLocation ChooseDatabaseLocation(const std::filesystem::path& programDirectory,
                                        const std::filesystem::path& installedProgramDirectory,
                                        const std::filesystem::path& userDataDirectory) {
    const std::filesystem::path beside = programDirectory / kDatabaseFileName;
    std::error_code ec;
    if (std::filesystem::exists(beside, ec) || !SameDirectory(programDirectory, installedProgramDirectory)) {
        return {beside, false};
    }
    return {userDataDirectory / kDatabaseFileName, true};
}

DatabaseLocation DefaultDatabaseLocation() {
    return ChooseDatabaseLocation(ProgramDirectory(), InstalledProgramDirectory(), UserDataDirectory());
}

std::filesystem::path UserDataDirectory() {
    return UserDataHome() / UserDataFolderName();
}

void PrepareDatabase(const DatabaseLocation& location) {
    std::error_code ec;
    // symlink_status() does not follow links, so a link whose target is gone counts as present and
    // is left alone.
    if (!location.perUser || std::filesystem::exists(std::filesystem::symlink_status(location.file, ec))) {
        return;
    }
    const std::filesystem::path folder = location.file.parent_path();
    // True only when the folder was made by this call; one that existed keeps its permissions.
    if (std::filesystem::create_directories(folder, ec)) {
        // A folder of our own: only its owner reads the accounts and offers.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    } else if (ec) {
        throw std::runtime_error("cannot create " + PathToUtf8(folder) + ": " + ec.message());
    }
    try {
        CreateDatabaseFile(location.file);
    } catch (const std::runtime_error&) {
        // The window and the service started at log-on may both come here first: one makes it.
        if (!std::filesystem::exists(std::filesystem::symlink_status(location.file, ec))) {
            throw;
        }
    }
}

} // namespace vemto
