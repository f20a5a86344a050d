#include "system/DatabaseLock.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

// Each acquire opens the lock file anew, and such locks are independent even within one
// process, so a second acquire stands for a second program.
TEST(DatabaseLock, SecondProgramIsRefusedUntilTheFirstEnds) {
    test::TempDir dir;
    const auto database = dir / "Wsvemto.dll";
    auto first = DatabaseLock::acquire(database);
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(DatabaseLock::acquire(database).has_value());

    first.reset();
    EXPECT_TRUE(DatabaseLock::acquire(database).has_value());
}

TEST(DatabaseLock, AFolderWithoutRoomForTheLockFileIsNamedAsTheReason) {
    test::TempDir dir;
    const auto held = dir / "Wsvemto.dll";
    auto first = DatabaseLock::acquire(held);
    EXPECT_EQ(DatabaseBusyMessage(held),
              "另一个 Vemto 程序正在使用数据库 " + held.string() + "，本程序将退出");

    // No other program: the folder cannot take the lock file (here it is gone; read-only alike).
    const auto nowhere = dir / "gone" / "Wsvemto.dll";
    EXPECT_FALSE(DatabaseLock::acquire(nowhere).has_value());
    EXPECT_EQ(DatabaseBusyMessage(nowhere), "无法建立数据库的锁文件 " +
                                                (dir / "gone" / ".vemto.lock").string() +
                                                " (No such file or directory)，本程序将退出");
}

} // namespace
} // namespace vemto
