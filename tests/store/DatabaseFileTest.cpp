/*
 * Creates database files in a temporary directory and checks what a new one holds and that an
 * existing file is left as it was. The new files are read back through LocalStore::open, the
 * existing one as plain text.
 */
#include "store/DatabaseFile.h"

#include "store/DailyRefreshSetting.h"
#include "store/LocalStore.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vemto {
namespace {

TEST(DatabaseFile, CreatesEveryTableAndOpens) {
    test::TempDir dir;
    CreateDatabaseFile(dir / "Wsvemto.dll");
    auto store = LocalStore::open(dir / "Wsvemto.dll");
    const auto tables = store->query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    std::vector<std::string> names;
    for (const auto row : tables) {
        names.push_back(row.text("name"));
    }
    // The comparison is exact and in the query's name order, so a table added to the schema must
    // be added here at its sorted place.
    EXPECT_EQ(names,
              (std::vector<std::string>{"tbl_advset", "tbl_config", "tbl_goods", "tbl_history", "tbl_ltime",
                                        "tbl_sending", "tbl_setting", "tbl_sysconfig", "tbl_user"}));
}

// A new database refreshes its offers daily at 07:30; one of an earlier version (no setting) does not.
TEST(DatabaseFile, ANewDatabaseHasTheDailyRefreshOn) {
    test::TempDir dir;
    CreateDatabaseFile(dir / "Wsvemto.dll");
    auto store = LocalStore::open(dir / "Wsvemto.dll");
    // The time is in minutes since midnight: 7 * 60 + 30 = 450. Without the stored row the same
    // time is reported, only switched off.
    EXPECT_EQ(LoadDailyRefreshSetting(*store), (DailyRefreshSetting{true, 7 * 60 + 30}));
    store->execute("DELETE FROM tbl_setting");
    EXPECT_EQ(LoadDailyRefreshSetting(*store), (DailyRefreshSetting{false, 7 * 60 + 30}));
}

TEST(DatabaseFile, RefusesToTouchAnExistingFile) {
    test::TempDir dir;
    const auto file = dir / "Wsvemto.dll";
    std::ofstream(file) << "someone's file";
    EXPECT_THROW(CreateDatabaseFile(file), std::runtime_error);
    std::ifstream in(file);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "someone's file");
}

} // namespace
} // namespace vemto
