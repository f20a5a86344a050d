#include "CliFixture.h"
#include "store/CatchUpSetting.h"
#include "store/HistoryTable.h"
#include "store/UserTable.h"
#include "system/LocalCalendar.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

class HistoryCommandsTest : public testing::Test {
protected:
    HistoryCommandsTest() : now(FormatLocalTimestamp(cli.clock.now())), today(now.substr(0, 10)) {}

    void record(const std::string& time, const std::string& user, const std::string& gid,
                RepostOutcome outcome, std::int64_t late = 0, const std::string& detail = {}) {
        HistoryTable(cli.db.store()).add({time, user, gid, "标题" + gid, "08:00:00", outcome, late, detail});
    }

    test::CliFixture cli;
    std::string now;
    std::string today;
};

// The text a spreadsheet opens: byte-order mark, header, titles with commas, quotes and line
// breaks quoted whole.
TEST_F(HistoryCommandsTest, OffersAndHistoryExportAsCsvThatSpreadsheetsRead) {
    cli.db.addOffer("1001", "杯子, \"特价\"\n第二行", "杯子", "seller01", "09:00:00", 1);
    cli.db.addOffer("1002", "茶壶", "茶壶", "seller01");
    test::CliResult result = cli.run({"offers", "--csv"});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "\xEF\xBB\xBFGID,title,planned,reposted,category,user\r\n"
                          "1001,\"杯子, \"\"特价\"\"\n第二行\",09:00:00,已重发,杯子,seller01\r\n"
                          "1002,茶壶,,未重发,茶壶,seller01\r\n");

    record(today + " 08:00:05", "seller01", "1001", RepostOutcome::Failed, 5, "HTTP 500, again");
    result = cli.run({"history", "--csv"});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "\xEF\xBB\xBFtime,user,GID,planned,result,seconds late,detail\r\n" + today +
                              " 08:00:05,seller01,1001,08:00:00,failed,5,\"HTTP 500, again\"\r\n");
}

TEST_F(HistoryCommandsTest, HistoryPrintsADaysAttemptsOldestFirst) {
    record("2026-12-15 09:00:00", "seller01", "1001", RepostOutcome::Reposted);
    record(today + " 09:00:07", "seller02", "2001", RepostOutcome::Failed, 7, "HTTP 500");
    record(today + " 08:00:00", "seller01", "1001", RepostOutcome::Reposted);
    record(today + " 08:00:01", "seller01", "1002", RepostOutcome::Skipped, 1);

    EXPECT_EQ(cli.run({"history"}).lines(),
              (std::vector<std::string>{today + " 08:00:00\tseller01\t1001\t08:00:00\treposted\t0\t",
                                        today + " 08:00:01\tseller01\t1002\t08:00:00\tskipped\t1\t",
                                        today + " 09:00:07\tseller02\t2001\t08:00:00\tfailed\t7\tHTTP 500"}));
    EXPECT_EQ(cli.run({"history", "--user", "seller02"}).lines().size(), 1u);
    EXPECT_EQ(cli.run({"history", "--date", "2026-12-15"}).lines(),
              (std::vector<std::string>{"2026-12-15 09:00:00\tseller01\t1001\t08:00:00\treposted\t0\t"}));
    EXPECT_TRUE(cli.run({"history", "--date", "2026-12-14"}).lines().empty());
    EXPECT_EQ(cli.run({"history", "--date", "15.12.2026"}).status, 2);
}

TEST_F(HistoryCommandsTest, StatusCountsEveryAccountsDay) {
    if (now.substr(11) >= "23:59:00") {
        GTEST_SKIP() << "the planned times below would be passed";
    }
    UserTable users(cli.db.store());
    users.insert(cli.db.vault(), "seller01", "pw1");
    users.insert(cli.db.vault(), "seller02", "pw2");
    cli.db.store().execute("INSERT INTO tbl_ltime (ltime) VALUES (?)", {now});
    cli.db.addOffer("1001", "a", "c", "seller01", "00:00:00", 1);
    cli.db.addOffer("1002", "b", "c", "seller01", "23:59:58");
    cli.db.addOffer("1003", "c", "c", "seller01", "00:00:01");
    cli.db.addOffer("1004", "d", "c", "seller01", "", 1);         // unplanned: no part of the day
    cli.db.addOffer("1005", "f", "c", "seller01", "00:00:02", 1); // the marketplace's own mark
    cli.db.addOffer("2001", "e", "c", "seller02", "23:59:59");
    record(today + " 00:00:00", "seller01", "1001", RepostOutcome::Reposted);
    record(today + " 00:00:03", "seller01", "1001", RepostOutcome::Reposted, 3, "immediate"); // one offer
    record(today + " 00:00:07", "seller01", "1003", RepostOutcome::Failed, 6, "HTTP 500");
    record(today + " 00:05:07", "seller01", "1003", RepostOutcome::Failed, 306, "HTTP 500");

    // Offers, not requests: user, planned, reposted, failed, waiting (the failed one's later try
    // included), marketplace, next, skipped.
    EXPECT_EQ(cli.run({"status"}).lines(),
              (std::vector<std::string>{"seller01\t4\t1\t1\t2\t1\t23:59:58\t1002\t0",
                                        "seller02\t1\t0\t0\t1\t0\t23:59:59\t2001\t0"}));
    // "今天跳过" chosen at 00:00:02: the failed offer planned before it waits for tomorrow.
    SaveSkippedCatchUp(cli.db.store(), {today, 2});
    EXPECT_EQ(cli.run({"status"}).lines().front(), "seller01\t4\t1\t0\t1\t1\t23:59:58\t1002\t1");
    SaveSkippedCatchUp(cli.db.store(), {"2000-01-01", 2}); // of another day: no part of today's
    // Marks of an earlier day count as none until a run looks at the date, and a repost in the
    // history counts only with its offer's mark of today (one recorded after midnight may be of
    // the day before).
    cli.db.store().execute("UPDATE tbl_ltime SET ltime = '2000-01-01 08:00:00'");
    EXPECT_EQ(cli.run({"status"}).lines().front(), "seller01\t4\t0\t1\t4\t0\t23:59:58\t1002\t0");
}

} // namespace
} // namespace vemto
