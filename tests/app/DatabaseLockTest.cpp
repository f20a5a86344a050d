#include "app/DatabaseLock.h"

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

} // namespace
} // namespace vemto
