#include "schedule/SimpleInterval.h"

#include "ScheduleFixture.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

using Times = std::vector<std::string>;
using test::ScheduleFixture;

TEST(SimpleIntervalTimes, StepFromTheStartAndWrapPastMidnight) {
    struct Case {
        const char* picker;
        int interval;
        std::size_t count;
        Times times;
    };
    const Case cases[] = {
        {"08:00:00", 60, 1, {"08:00:00"}},
        {"08:00:00", 0, 3, {"08:00:00", "08:00:00", "08:00:00"}},
        {"8:00:00", 90, 3, {"08:00:00", "08:01:30", "08:03:00"}},
        {"23:59:00", 60, 3, {"23:59:00", "00:00:00", "00:01:00"}},
        {"23:59:30", 60, 2, {"23:59:30", "00:00:30"}},
        {"08:00:00", 2 * 86400 + 5, 3, {"08:00:00", "08:00:05", "08:00:10"}},
        {"08:00:00", 60, 0, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SimpleIntervalTimes(c.picker, c.interval, c.count), c.times)
            << c.picker << " +" << c.interval;
    }
}

// alice lists 101 (reposted), 102, 103, 104, all planned at 07:00:00; her memory holds a second
// offer 102 after the first; bob, another account, also has an offer 102.
class SimpleIntervalTest : public testing::Test {
protected:
    void SetUp() override {
        alice = f.addAccount("alice", {{"101", "杯子", "07:00:00", 1},
                                       {"102", "杯子", "07:00:00"},
                                       {"103", "杯子", "07:00:00"},
                                       {"104", "杯子", "07:00:00"}});
        bob = f.addAccount("bob", {{"102", "壶", "07:00:00"}});
        f.listAccount(alice);
        f.accounts.with(alice, [](Account& a) { a.offers.push_back(a.offers[1]); });
    }
    std::vector<std::string> storedByUser(const std::string& user) {
        std::vector<std::string> times;
        for (const auto row : f.db.store().query("SELECT GSENDTIME FROM tbl_goods WHERE UNAME = ?", {user})) {
            times.push_back(row.text("GSENDTIME"));
        }
        return times;
    }

    ScheduleFixture f;
    std::size_t alice = 0;
    std::size_t bob = 0;
};

TEST_F(SimpleIntervalTest, SelectedRowsFromTheTopGetTheTimesEverywhere) {
    f.rows.select(3);
    f.rows.select(0);
    f.rows.select(1);
    EXPECT_EQ(ApplySimpleInterval(f.rows, f.db.store(), f.accounts, "23:59:00", 60), 3u);

    EXPECT_EQ(f.rowTimes(), (Times{"23:59:00", "00:00:00", "07:00:00", "00:01:00"}));
    EXPECT_TRUE(f.rows.row(0).reposted) << "the status stays";
    EXPECT_EQ(f.memoryTimes(alice), (Times{"23:59:00", "00:00:00", "07:00:00", "00:01:00", "07:00:00"}))
        << "only the first offer with the identifier";
    EXPECT_EQ(f.memoryTimes(bob), (Times{"07:00:00"})) << "another user's offer";
    EXPECT_EQ(storedByUser("alice"), (Times{"23:59:00", "00:00:00", "07:00:00", "00:01:00"}));
    EXPECT_EQ(storedByUser("bob"), (Times{"00:00:00"})) << "the store matches by identifier alone";
}

TEST_F(SimpleIntervalTest, NoSelectionChangesNothing) {
    EXPECT_EQ(ApplySimpleInterval(f.rows, f.db.store(), f.accounts, "08:00:00", 60), 0u);
    EXPECT_EQ(f.rowTimes(), Times(4, "07:00:00"));
    EXPECT_EQ(storedByUser("alice"), Times(4, "07:00:00"));
}

TEST_F(SimpleIntervalTest, StoreErrorStopsAtTheFailingRow) {
    for (std::size_t row : {0u, 1u, 2u}) {
        f.rows.select(row);
    }
    f.refuseUpdatesOf("102");
    EXPECT_THROW(ApplySimpleInterval(f.rows, f.db.store(), f.accounts, "8:00:00", 60), StoreError);
    EXPECT_EQ(f.rowTimes(), (Times{"08:00:00", "08:01:00", "07:00:00", "07:00:00"}));
    EXPECT_EQ(f.memoryTimes(alice), (Times{"08:00:00", "08:01:00", "07:00:00", "07:00:00", "07:00:00"}));
    EXPECT_EQ(storedByUser("alice"), (Times{"08:00:00", "07:00:00", "07:00:00", "07:00:00"}));
}

} // namespace
} // namespace vemto
