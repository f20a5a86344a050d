/*
 * Checks which database file a program uses and when one is made for the user.
 * ChooseDatabaseLocation() compares the program's folder, the installed folder and the user's data
 * folder; PrepareDatabase() then acts on the location it returned. The tests call them in that
 * order on folders below a temporary one and look at which files exist afterwards. The last two
 * tests set environment variables to check where the user's data folder lies on each platform.
 */
#include "app/DataLocation.h"

#include "store/LocalStore.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"
#include "system/PathText.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace vemto {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
public:
    // The old value is copied before the change, because the pointer from getenv may no longer
    // hold once the environment is modified. An empty optional removes the variable, which is
    // different from setting it to "".
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value ? test::SetEnvironment(name, *value) : test::UnsetEnvironment(name);
    }
    // A variable that did not exist before is removed again, not left behind empty.
    ~ScopedEnv() { old_ ? test::SetEnvironment(name_, *old_) : test::UnsetEnvironment(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

// A program folder and an installed one, and the user's data folder, all in a temp folder.
struct Folders {
    // Must stay the first member, since the paths below are built from it. The data folder is
    // named but not created, so a test can see whether the code made it.
    test::TempDir dir;
    fs::path program = dir / "bin";
    fs::path elsewhere = dir / "usr" / "bin";
    fs::path data = dir / "home" / ".local" / "share" / "vemto";
    Folders() {
        fs::create_directories(program);
        fs::create_directories(elsewhere);
    }
};

TEST(DataLocationTest, ADatabaseBesideTheProgramWinsInstalledOrNot) {
    Folders f;
    // The text is no database: the choice needs only a file of this name beside the program.
    std::ofstream(f.program / "Wsvemto.dll") << "beside";
    for (const fs::path& installed : {f.program, f.elsewhere}) {
        const DatabaseLocation location = ChooseDatabaseLocation(f.program, installed, f.data);
        EXPECT_EQ(location.file, f.program / "Wsvemto.dll") << installed;
        EXPECT_FALSE(location.perUser) << installed;
        PrepareDatabase(location);
    }
    EXPECT_FALSE(fs::exists(f.data)) << "nothing is made for the user";
}

TEST(DataLocationTest, AProgramOutsideItsInstalledFolderLooksOnlyBesideItself) {
    Folders f;
    const DatabaseLocation location = ChooseDatabaseLocation(f.program, f.elsewhere, f.data);
    EXPECT_EQ(location.file, f.program / "Wsvemto.dll");
    EXPECT_FALSE(location.perUser);
    PrepareDatabase(location);
    // For a location that is not per user, preparing makes neither the file nor the user's folder.
    EXPECT_FALSE(fs::exists(location.file)) << "the start-up says that it is missing";
    EXPECT_FALSE(fs::exists(f.data));
}

TEST(DataLocationTest, AnInstalledProgramMakesTheUsersDatabaseOnceAndKeepsIt) {
    Folders f;
    // The installed folder named another way still is the program's folder.
    const DatabaseLocation location = ChooseDatabaseLocation(f.program, f.dir / "bin" / ".", f.data);
    EXPECT_EQ(location.file, f.data / "Wsvemto.dll");
    EXPECT_TRUE(location.perUser);

    PrepareDatabase(location);
    if (test::HasPosixFileModes()) {
        // Only the owner may enter the new folder, as it holds the user's database.
        EXPECT_EQ(fs::status(f.data).permissions(), fs::perms::owner_all);
    }
    // The row marks this database. Had the second PrepareDatabase() made the file anew, the row
    // would be gone and the query would find none.
    LocalStore::open(location.file)->execute("INSERT INTO tbl_config (timespan) VALUES ('kept')");
    PrepareDatabase(location);
    EXPECT_EQ(LocalStore::open(location.file)->query("SELECT timespan FROM tbl_config").size(), 1u)
        << "an existing database is never made again";
    EXPECT_FALSE(fs::exists(f.program / "Wsvemto.dll"));

    // A file where its folder should be: a reason, no database.
    std::ofstream(f.dir / "blocked") << "a file";
    // The folder can't be created below a plain file, so preparing has to throw.
    EXPECT_THROW(PrepareDatabase({f.dir / "blocked" / "vemto" / "Wsvemto.dll", true}), std::runtime_error);
}

TEST(DataLocationTest, TheUsersDataFolderFollowsXdgDataHome) {
    if (test::RunsOnWindows()) {
        GTEST_SKIP() << "XDG_DATA_HOME is the Linux desktop's; Windows takes %LOCALAPPDATA% (next test)";
    }
    test::TempDir home;
    // HOME points to the temporary folder, so the fallback path is known and the real home is not
    // used.
    const ScopedEnv homeEnv("HOME", home.path().string());
    const fs::path fallback = home / ".local" / "share" / "vemto";
    const std::vector<std::pair<std::optional<std::string>, fs::path>> cases = {
        {(home / "data").string(), home / "data" / "vemto"},
        {std::nullopt, fallback},
        {"", fallback},
        {"relative/data", fallback}, // only an absolute path counts
    };
    for (const auto& [xdg, expected] : cases) {
        // Lives for one turn of the loop, so each case starts from the variable's former state.
        const ScopedEnv xdgEnv("XDG_DATA_HOME", xdg);
        EXPECT_EQ(UserDataDirectory(), expected) << xdg.value_or("(unset)");
    }
}

TEST(DataLocationTest, TheUsersDataFolderOnWindowsIsInLocalAppData) {
    if (!test::RunsOnWindows()) {
        GTEST_SKIP() << "%LOCALAPPDATA% is Windows' (the test above covers Linux)";
    }
    test::TempDir local;
    const ScopedEnv localEnv("LOCALAPPDATA", PathToUtf8(local.path()) + "\\本地");
    // The u8 literal is read as UTF-8 whatever the system's code page is, so the comparison holds
    // for the Chinese name too.
    EXPECT_EQ(UserDataDirectory(), local / fs::path(u8"本地") / "Vemto") << "a Chinese folder name as it is";
}

} // namespace
} // namespace vemto
