/*
 * Tests how the program starts and shuts down, with a database, marketplace, clock and user
 * interface supplied by the fixture. A test first stores the rows it needs, then makes a core and
 * calls loadAtStartup, which reads accounts, options and time windows and may set the clock. Where
 * a run matters, startBackgroundWork follows and the fixture drives the clock. The order counts:
 * data stored after the load would not be what the start-up saw, and shutDown saves options only
 * once the background work was started.
 */
#include "AppFixture.h"
#include "run/ClockCorrection.h"
#include "store/StoreText.h"
#include "system/LocalCalendar.h"

#include <gtest/gtest.h>
#include <thread>

namespace vemto {
namespace {

using namespace std::chrono_literals;
using Outcome = VemtoCore::StartupOutcome;

class StartupTest : public testing::Test {
protected:
    std::vector<std::string> storedUsers() {
        std::vector<std::string> names;
        for (const auto row : f.db.store().query("SELECT username FROM tbl_user")) {
            names.push_back(row.text("username"));
        }
        return names;
    }
    // The statement must name its result n and give at least one row, since the first row is read
    // without a check.
    std::int64_t countRows(const std::string& sql) { return f.db.store().query(sql)[0].integer("n"); }

    test::AppFixture f;
};

TEST_F(StartupTest, MissingDatabaseEndsTheStartUp) {
    // The database is closed before its file is removed, as some platforms refuse to delete a file
    // that is still open.
    f.db.close();
    std::filesystem::remove(f.db.file());
    EXPECT_EQ(f.makeCore().loadAtStartup(), Outcome::DatabaseMissing);
    EXPECT_EQ(f.ui.messenger.texts(), (std::vector<std::string>{DatabaseMissingMessage()}));
}

TEST_F(StartupTest, WithoutAccountsAsksForOneAndStartsNoRun) {
    VemtoCore& core = f.makeCore();
    ASSERT_EQ(core.loadAtStartup(), Outcome::Ready);
    // Returns true here, where no account exists and the question was put to the user. The starts
    // with a stored account below return false.
    EXPECT_TRUE(core.startBackgroundWork());
    EXPECT_EQ(f.ui.messenger.questions().size(), 1u);
    EXPECT_EQ(f.ui.messenger.questions()[0].text, "当前没有用户，请添加用户");
    EXPECT_EQ(f.ui.messenger.questions()[0].caption, "提示");
    // The watcher runs even without accounts, while the missing "lock on" line shows that no run
    // began.
    EXPECT_TRUE(core.watcherRunning());
    EXPECT_EQ(f.ui.count("lock on"), 0u);
}

TEST_F(StartupTest, LoadsEveryStoredAccountWithoutSigningInAndDeletesNothing) {
    f.storeUser("seller01", "p&ss#1");
    // This password would fail at a sign-in. The account and its offer 9001 must still be there
    // afterwards, which shows that loading neither tries the password nor deletes what belongs to
    // it.
    f.storeUser("ghost", "wrong password");
    f.db.store().execute(
        "INSERT INTO tbl_user (username, password) VALUES ('seller02', '另一个密码')"); // plain, older
    f.db.addOffer("1001", "不锈钢保温杯  一口价", "杯子", "seller01", "09:00:00");
    f.db.addOffer("1003", "紫砂茶壶", "茶壶", "seller01");
    f.db.addOffer("9001", "幽灵", "杯子", "ghost");

    VemtoCore& core = f.makeCore();
    ASSERT_EQ(core.loadAtStartup(), Outcome::Ready);
    ASSERT_EQ(core.accountCount(), 3u);
    const Account first = core.accountAt(0);
    EXPECT_EQ(first.userName, "seller01");
    EXPECT_EQ(first.offers.size(), 2u);
    // The two offers lie in two different categories, so the account's category list gets two
    // entries.
    EXPECT_EQ(first.categories.size(), 2u);
    EXPECT_EQ(core.accountAt(1).userName, "ghost");
    EXPECT_EQ(core.accountAt(2).userName, "seller02");
    EXPECT_EQ(storedUsers(), (std::vector<std::string>{"seller01", "ghost", "seller02"}));
    EXPECT_EQ(countRows("SELECT COUNT(*) AS n FROM tbl_goods WHERE UNAME = 'ghost'"), 1);
    EXPECT_TRUE(f.ui.messenger.messages().empty());
}

TEST_F(StartupTest, LostPasswordKeyKeepsTheAccountStoredAndSaysWhich) {
    f.storeUser("seller01", "p&ss#1");
    // Removed only after storeUser has stored the password, which leaves a row whose password can
    // no longer be read. The account is then left out of memory but its row stays, and the user
    // hears of it by a notice, which does not wait for a click.
    std::filesystem::remove(f.db.dir() / "config" / "secret.key");
    VemtoCore& core = f.makeCore();
    ASSERT_EQ(core.loadAtStartup(), Outcome::Ready);
    EXPECT_EQ(core.accountCount(), 0u);
    EXPECT_TRUE(f.ui.messenger.messages().empty()) << "no box holds the start-up up";
    EXPECT_EQ(f.ui.messenger.notices(), (std::vector<std::string>{PasswordUnavailableMessage("seller01")}));
    EXPECT_EQ(storedUsers(), (std::vector<std::string>{"seller01"}));
}

TEST_F(StartupTest, StoredAccountsThatAreOneSellerAreToldAndBothKept) {
    f.storeUser("alice", "pw1");
    f.storeUser("seller01", "p&ss#1");
    // Stored with seller01 between it and alice, so the pair is found only if names are compared
    // across the whole list and not just with their neighbours. Both pairs come in one notice, and
    // all four accounts stay loaded.
    f.storeUser("Alice", "pw2");
    f.storeUser("SELLER01", "p&ss#1");
    VemtoCore& core = f.makeCore();
    ASSERT_EQ(core.loadAtStartup(), Outcome::Ready);
    EXPECT_EQ(
        f.ui.messenger.notices(),
        std::vector<std::string>{"数据库中有只差字母大小写的用户：alice 与 Alice、seller01 与 SELLER01。"
                                 "它们是同一个账号，每条信息会被重发两次，请在设置管理中删除其中一个"});
    EXPECT_EQ(core.accountCount(), 4u);
    EXPECT_EQ(storedUsers().size(), 4u);
}

TEST_F(StartupTest, TwoTimeWindowRowsAreReportedAndTheLastIsUsed) {
    f.db.store().execute("INSERT INTO tbl_config (timespan) VALUES ('08:00:00---09:00:00|')");
    f.db.store().execute("INSERT INTO tbl_config (timespan) VALUES ('10:00:00---11:00:00|')");
    // The rules end in a space and are expected back with it: the text is handed on as stored, not
    // trimmed.
    f.db.store().execute("INSERT INTO tbl_advset (adv_minute, adv_second) VALUES ('5 ', '0 30 ')");
    VemtoCore& core = f.makeCore();
    ASSERT_EQ(core.loadAtStartup(), Outcome::Ready);
    EXPECT_EQ(f.ui.messenger.texts(), (std::vector<std::string>{TimeWindowRowsMessage()}));
    EXPECT_EQ(core.timeWindowText(), "10:00:00---11:00:00|");
    EXPECT_EQ(core.publishRules().minuteRule, "5 ");
    EXPECT_EQ(core.publishRules().secondRule, "0 30 ");
}

TEST_F(StartupTest, OptionsSetTheClockToTheServersTimeAndArmThePowerOff) {
    f.db.store().execute("INSERT INTO tbl_sysconfig (autorun, shutdown, settime) VALUES (0, 1, 1)");
    // 90 s ahead is a difference the program corrects. The clock is then set once, to exactly the
    // server's time.
    const TimePoint serverTime = f.clock.now() + 90s;
    f.market.setServerTime(serverTime);
    VemtoCore& core = f.makeCore();
    ASSERT_EQ(core.loadAtStartup(), Outcome::Ready);
    EXPECT_EQ(f.clockSetter.settings, std::vector<TimePoint>{serverTime});
    EXPECT_TRUE(core.powersOffAfterRun());
    EXPECT_EQ(core.options().settime, 1);
}

TEST_F(StartupTest, AServerDateADayOrMoreAwayIsANoticeNotAClock) {
    f.db.store().execute("INSERT INTO tbl_sysconfig (autorun, shutdown, settime) VALUES (0, 0, 1)");
    // 400 days ahead, where the test above had 90 s. Such a date leads to a notice and the clock
    // is not touched, as a wrong date would also change which day's marks and plan count.
    f.market.setServerTime(f.clock.now() + 24h * 400);
    VemtoCore& core = f.makeCore();
    ASSERT_EQ(core.loadAtStartup(), Outcome::Ready);
    EXPECT_TRUE(f.clockSetter.settings.empty());
    EXPECT_EQ(f.ui.messenger.notices(), std::vector<std::string>{kClockTooFarOffNotice});
}

TEST_F(StartupTest, AStopCutsTheServerTimeRequestShortAndLeavesTheClockAlone) {
    f.db.store().execute("INSERT INTO tbl_sysconfig (autorun, shutdown, settime) VALUES (0, 0, 1)");
    f.market.setFault(R"({"path":"/","delay_ms":30000})");
    VemtoCore& core = f.makeCore();
    std::stop_source stop;
    // Written by the start-up thread and read by the test's loop, hence atomic. It is declared
    // before the thread, so it outlives it even if the test ends early.
    std::atomic<bool> done{false};
    std::jthread startup([&] {
        core.loadAtStartup(stop.get_token());
        done = true;
    });
    std::this_thread::sleep_for(300ms); // the request of the home page is under way
    stop.request_stop();
    // Measured on the real steady clock, since the server's delay passes in real time and the
    // fixture's clock does not move it.
    const auto giveUp = std::chrono::steady_clock::now() + 10s; // far below the 30 s of silence
    while (!done && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(done) << "the window's close would wait for the server";
    // Joined before the last check, so that no clock setting can still come from the start-up
    // after it was looked for.
    startup.join();
    EXPECT_TRUE(f.clockSetter.settings.empty());
}

TEST_F(StartupTest, EmptyOptionsLeaveTheClockAlone) {
    // No row of tbl_sysconfig is stored, and a missing row counts as every option off.
    VemtoCore& core = f.makeCore();
    ASSERT_EQ(core.loadAtStartup(), Outcome::Ready);
    EXPECT_TRUE(f.clockSetter.settings.empty());
    EXPECT_FALSE(core.powersOffAfterRun());
}

TEST_F(StartupTest, RunOfANewDayStartsAfterTheMarksOfThePastDayAreCleared) {
    f.storeUser("seller01", "p&ss#1");
    f.db.addOffer("1001", "不锈钢保温杯  一口价", "杯子", "seller01", "07:00:00", 1); // reposted yesterday
    f.db.addOffer("1002", "玻璃杯", "杯子", "seller01", "07:30:00", 1);
    // The last recorded time is on 15 December and the fixture's clock stands on the 16th, so the
    // marks of 1 on both offers belong to a past day. If they stayed, the run would take both
    // offers as done and the two reposts awaited below would not come.
    f.db.store().execute("INSERT INTO tbl_ltime (ltime) VALUES ('2026-12-15 23:10:00')");

    VemtoCore& core = f.makeCore();
    ASSERT_EQ(core.loadAtStartup(), Outcome::Ready);
    EXPECT_FALSE(core.startBackgroundWork());
    ASSERT_TRUE(f.driveUntil([&] { return f.market.reposts().size() == 2; }));

    const auto lines = f.ui.lines();
    const auto cleared = std::find(lines.begin(), lines.end(), "cleared");
    const auto locked = std::find(lines.begin(), lines.end(), "lock on");
    ASSERT_NE(cleared, lines.end());
    EXPECT_LT(cleared, locked) << "the marks are cleared before the run starts";
    // The marketplace may have taken a repost before the interface hears of it, so this waits for
    // the line instead of looking once.
    EXPECT_TRUE(f.ui.waitFor("reposted 1002"));
}

TEST_F(StartupTest, WithoutNetworkTheRunWaitsAndRepostsOnceItIsBack) {
    f.storeUser("seller01", "p&ss#1");
    f.db.addOffer("1001", "不锈钢保温杯  一口价", "杯子", "seller01", "07:00:00");
    // The marketplace answers nothing useful for three sign-ins (then 10 s, 30 s and 60 s of
    // waiting).
    f.market.setFault(R"({"path":"/member/signin.htm","status":503,"times":3})");
    VemtoCore& core = f.makeCore();
    ASSERT_EQ(core.loadAtStartup(), Outcome::Ready);
    EXPECT_FALSE(core.startBackgroundWork());
    ASSERT_TRUE(f.driveUntil([&] { return f.market.reposts().size() == 1; }));
    EXPECT_TRUE(f.ui.waitFor("reposted 1001"));
    // Three failed sign-ins make one wait: its start and its end are each told once, not once per
    // attempt.
    EXPECT_EQ(f.ui.count("network wait seller01"), 1u);
    EXPECT_EQ(f.ui.count("network back seller01"), 1u);
    EXPECT_GE(f.clock.now(), test::LocalTime(2026, 12, 16, 8, 1, 40)) << "10 s + 30 s + 60 s of waiting";
    EXPECT_TRUE(f.ui.messenger.messages().empty()) << "nothing waited for a click";
}

TEST_F(StartupTest, ShutDownSavesTheChosenOptionsAndTheLogOnEntry) {
    VemtoCore& core = f.makeCore();
    ASSERT_EQ(core.loadAtStartup(), Outcome::Ready);
    // Queued before startBackgroundWork, which asks the question during the call.
    f.ui.messenger.answerNext(false); // no account: do not add one
    core.startBackgroundWork();
    // The values stand for autorun, shutdown and settime in that order, as the row read back below
    // shows.
    core.shutDown({1, 0, 1});
    EXPECT_FALSE(core.watcherRunning());
    EXPECT_TRUE(std::filesystem::exists(f.autorun.entryFile()));
    const auto row = f.db.store().query("SELECT autorun, shutdown, settime FROM tbl_sysconfig");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].integer("autorun"), 1);
    EXPECT_EQ(row[0].integer("shutdown"), 0);
    EXPECT_EQ(row[0].integer("settime"), 1);

    // A second core over the same database shows that the options come back from the store.
    // Shutting it down with autorun 0 must also remove the entry that the first shutdown made.
    VemtoCore& again = f.makeCore();
    ASSERT_EQ(again.loadAtStartup(), Outcome::Ready);
    EXPECT_EQ(again.options().autorun, 1);
    f.ui.messenger.answerNext(false);
    again.startBackgroundWork();
    again.shutDown({0, 0, 0});
    EXPECT_FALSE(std::filesystem::exists(f.autorun.entryFile()));
}

TEST_F(StartupTest, ShutDownBeforeTheStartUpEndedSavesNothing) {
    VemtoCore& core = f.makeCore();
    ASSERT_EQ(core.loadAtStartup(), Outcome::Ready);
    // loadAtStartup alone does not count as a finished start: without startBackgroundWork the
    // options passed here are dropped, so an early close cannot overwrite stored choices or make
    // an autorun entry.
    core.shutDown({1, 1, 1});
    EXPECT_EQ(f.db.store().query("SELECT * FROM tbl_sysconfig").size(), 0u);
    EXPECT_FALSE(std::filesystem::exists(f.autorun.entryFile()));
}

} // namespace
} // namespace vemto
