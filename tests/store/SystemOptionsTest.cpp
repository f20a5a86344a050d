/*
 * Checks how the row of tbl_sysconfig becomes options and back, each test on a database object of
 * its own.
 */
#include "store/SystemOptions.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

TEST(SystemOptions, EmptyTableGivesAllOff) {
    test::TestDatabase db;
    const SystemOptions options = LoadSystemOptions(db.store());
    EXPECT_EQ(options.autorun, 0);
    EXPECT_EQ(options.shutdown, 0);
    EXPECT_EQ(options.settime, 0);
}

TEST(SystemOptions, SaveReplacesTheOneRow) {
    test::TestDatabase db;
    SaveSystemOptions(db.store(), {1, 0, 1});
    SaveSystemOptions(db.store(), {0, 1, 1});
    // Counting the rows shows that the second save took the place of the first; loading alone
    // could not tell a replaced row from an added one.
    EXPECT_EQ(db.store().query("SELECT * FROM tbl_sysconfig").size(), 1u);
    const SystemOptions options = LoadSystemOptions(db.store());
    EXPECT_EQ(options.autorun, 0);
    EXPECT_EQ(options.shutdown, 1);
    EXPECT_EQ(options.settime, 1);
}

TEST(SystemOptions, TextThatIsNoNumberReadsAsZero) {
    test::TestDatabase db;
    // The '1' between the two bad values shows that an unreadable column does not spoil its
    // neighbours.
    db.store().execute("INSERT INTO tbl_sysconfig (autorun, shutdown, settime) VALUES ('yes', '1', NULL)");
    const SystemOptions options = LoadSystemOptions(db.store());
    EXPECT_EQ(options.autorun, 0);
    EXPECT_EQ(options.shutdown, 1);
    EXPECT_EQ(options.settime, 0);
}

} // namespace
} // namespace vemto
