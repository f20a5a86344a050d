#include "app/DatabaseLock.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vemto {
namespace {

TEST(DatabaseLock, SecondProgramIsRefusedUntilTheFirstEnds) {
    test::TempDir dir;
    const auto database = dir / "Wsvemto.dll";
    auto first = DatabaseLock::acquire(database);
    ASSERT_TRUE(first.has_value());

    // Another process (the lock is per open file, so test it from a child).
    const pid_t child = fork();
    if (child == 0) {
        _exit(DatabaseLock::acquire(database).has_value() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the second program must not get the lock";

    first.reset();
    EXPECT_TRUE(DatabaseLock::acquire(database).has_value());
}

} // namespace
} // namespace vemto
