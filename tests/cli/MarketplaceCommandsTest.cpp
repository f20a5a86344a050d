/*
 * Drives the command line inside the test process against a simulated marketplace and a fresh
 * database, and checks exit status, both output streams, the stored rows and the reposts the
 * simulator received. Most tests first add an account and fetch its offers, because reposting,
 * planning and running work on stored rows rather than on the live listing. Faults set on the
 * simulator, or another simulator put in its place, then change what the next command meets.
 * Commands that block, such as "run", are ended by a helper thread that requests a stop on the
 * fixture's stop source. Database rows are read directly where the output alone would not prove
 * what was written.
 */
#include "CliFixture.h"
#include "app/AccountActions.h"
#include "app/VemtoCore.h"
#include "store/PasswordVault.h"
#include "store/UserTable.h"
#include "support/FakeMarketplace.h"
#include "support/TestFiles.h"
#include "system/CalendarTime.h"
#include "system/DatabaseLock.h"
#include "web/DownloadEvents.h"

#include <ctime>
#include <gtest/gtest.h>
#include <thread>

namespace vemto {
namespace {

std::vector<test::FakeAccount> Sellers() {
    // '&' and '#' have a meaning of their own in form data and addresses, so a sign-in that sent
    // this password unescaped would be refused.
    test::FakeAccount first{"seller01", "p&ss#1", {}, {}};
    // The first flag makes 1001 a fixed-price offer: its fetched title ends in "  一口价" and its
    // repost goes through the fixed_price form. The second flag makes the marketplace list 1003 as
    // already reposted, so a fetch stores it as 已重发 and a repost skips it. Tests below count on
    // exactly these three offers.
    first.offers = {{"1001", "不锈钢保温杯", "杯子", true, false, true},
                    {"1002", "玻璃杯", "杯子", false, false, true},
                    {"1003", "紫砂茶壶", "茶壶", false, true, true}};
    test::FakeAccount second{"seller02", "另一个密码", {}, {}};
    // The only offer without either flag's effect on a second seller, so that reposts can be told
    // apart by session as well as by form.
    second.offers = {{"2001", "茶盘", "茶具", false, false, true}};
    return {first, second};
}

// The simulator with two sellers, and the command line on a fresh database.
class MarketplaceCommandsTest : public testing::Test {
protected:
    MarketplaceCommandsTest() : market(Sellers()) { market.useAsMarketplace(); }

    // Leaves the account signed up and its offers stored. An ASSERT that fails here returns from
    // this helper only, not from the calling test, which then goes on and fails at its own checks.
    void addAndFetch(const std::string& name, const std::string& password) {
        ASSERT_EQ(cli.run({"account", "add", name}, password + "\n").status, 0);
        ASSERT_EQ(cli.run({"fetch", name}).status, 0);
    }
    std::vector<std::string> accountNames() { return cli.run({"account", "list"}).lines(); }

    // Declared before cli, so it is built first and destroyed last: the simulator is there for as
    // long as the command line may call it.
    test::FakeMarketplace market;
    test::CliFixture cli;
};

// One "account add" run. The name becomes the suffix of the test's name, so it may hold letters,
// digits and underscores only; input is the whole of standard input, line ends included.
struct AddCase {
    const char* name;
    std::string userName;
    std::string input;
    int status;
    std::string err;
};

// Each case gets a fixture of its own, so an account added by one is not there for the next.
class AccountAdd : public MarketplaceCommandsTest, public testing::WithParamInterface<AddCase> {};

TEST_P(AccountAdd, ReadsThePasswordFromStandardInput) {
    const test::CliResult result = cli.run({"account", "add", GetParam().userName}, GetParam().input);
    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_EQ(result.err, GetParam().err);
    EXPECT_EQ(result.out, "");
    // The expected accounts follow from the status: a refused add must leave no row behind.
    // WrongPassword, with status 1, expects an empty list; RightPassword expects just seller01.
    const std::vector<std::string> expected =
        GetParam().status == 0 ? std::vector<std::string>{GetParam().userName} : std::vector<std::string>{};
    EXPECT_EQ(accountNames(), expected);
}

// The password is the first line without its line end. In WindowsLineEnd a '\r' left over would
// make it "p&ss#1\r", which the simulator refuses; in NoLineEnd the end of the input closes the
// line; in OnlyTheFirstLine "more" must be ignored. EmptyName comes with a right password, so only
// the name can be the reason for its refusal.
INSTANTIATE_TEST_SUITE_P(Accounts, AccountAdd,
                         testing::Values(AddCase{"RightPassword", "seller01", "p&ss#1\n", 0, ""},
                                         AddCase{"WindowsLineEnd", "seller01", "p&ss#1\r\n", 0, ""},
                                         AddCase{"NoLineEnd", "seller02", "另一个密码", 0, ""},
                                         AddCase{"OnlyTheFirstLine", "seller02", "另一个密码\nmore\n", 0, ""},
                                         AddCase{"WrongPassword", "seller01", "p&ss#2\n", 1,
                                                 "用户名密码验证错误，请确认用户名和密码\n"},
                                         AddCase{"NoPassword", "seller01", "", 1, "密码不允许为空\n"},
                                         AddCase{"EmptyName", "", "p&ss#1\n", 1, "用户名不允许为空\n"}),
                         [](const auto& info) { return info.param.name; });

// The password is right in both runs, so the second is refused for its name alone. The message
// gives the stored spelling first and then the new one, and the stored one stays.
TEST_F(MarketplaceCommandsTest, TheSameSellerInOtherCapitalsIsRefused) {
    ASSERT_EQ(cli.run({"account", "add", "seller01"}, "p&ss#1\n").status, 0);
    const test::CliResult result = cli.run({"account", "add", "Seller01"}, "p&ss#1\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "已有用户 seller01，Seller01 与它只差字母大小写，是同一个账号，不能重复添加\n");
    EXPECT_EQ(accountNames(), std::vector<std::string>{"seller01"});
}

TEST_F(MarketplaceCommandsTest, APasswordTypedAtATerminalIsPromptedForAndStoredProtected) {
    cli.inIsTerminal = true;
    const test::CliResult result = cli.run({"account", "add", "seller01"}, "p&ss#1\n");
    EXPECT_EQ(result.status, 0);
    // The prompt goes to standard error, which keeps standard output free for results. The line
    // break after it has to come from the program, since the Enter key is not echoed while echo is
    // off.
    EXPECT_EQ(result.err, "诚信通密码：\n");
    // The second change matters as much as the first: without it the user's terminal would stay
    // silent after the command.
    EXPECT_EQ(cli.echoChanges, (std::vector<bool>{false, true})); // hidden while typed
    const auto stored = cli.db.store().query("SELECT password FROM tbl_user");
    ASSERT_EQ(stored.size(), 1u);
    // Protection must be reversible, because later sign-ins need the password itself: the stored
    // text is marked as protected, does not contain the password, and a second vault opened on the
    // same key file gets it back.
    EXPECT_TRUE(PasswordVault::isProtected(stored[0].text("password")));
    EXPECT_EQ(stored[0].text("password").find("p&ss#1"), std::string::npos);
    EXPECT_EQ(PasswordVault(cli.keyFile()).unprotect(stored[0].text("password")), "p&ss#1");
}

TEST_F(MarketplaceCommandsTest, APasswordIsChangedAfterASignInAndTheOffersStay) {
    addAndFetch("seller01", "p&ss#1");
    // The protected text, not the password; comparing it later shows whether the row was written.
    const std::string stored = cli.db.store().query("SELECT password FROM tbl_user")[0].text("password");

    // The marketplace answers and refuses, so the old password has to stay. Compare the case at
    // the end of this test, where no answer about the password can be had.
    test::CliResult result = cli.run({"account", "password", "seller01"}, "p&ss#2\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "用户名密码验证错误，请确认用户名和密码\n");
    EXPECT_EQ(cli.db.store().query("SELECT password FROM tbl_user")[0].text("password"), stored);

    EXPECT_EQ(cli.run({"account", "password", "nobody"}, "x\n").err, "请选择要修改密码的用户\n");
    // Status 2 stands for wrong usage, as opposed to 1 for a command that was understood but
    // failed.
    EXPECT_EQ(cli.run({"account", "password", "seller01", "p&ss#1"}).status, 2) << "never as an argument";

    cli.inIsTerminal = true;
    result = cli.run({"account", "password", "seller01"}, "p&ss#1\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "新的诚信通密码：\n已修改用户 seller01 的密码，其信息和计划时间不变\n");
    EXPECT_EQ(cli.echoChanges, (std::vector<bool>{false, true}));
    // The password entered is the one already stored, yet the text differs, because protecting it
    // again gives another result. So this proves a write even though the password is unchanged.
    EXPECT_NE(cli.db.store().query("SELECT password FROM tbl_user")[0].text("password"), stored);
    EXPECT_EQ(cli.run({"offers", "--user", "seller01"}).lines().size(), 3u);

    // Without network the password is stored unchecked, and it says so.
    cli.inIsTerminal = false;
    // The sign-in page answers 503, which says nothing about whether the password is right. It is
    // stored all the same, although this simulator would refuse 新密码 if it could be asked.
    market.setFault(R"({"path":"/member/signin.htm","status":503})");
    result = cli.run({"account", "password", "seller01"}, "新密码\n");
    EXPECT_EQ(result.status, 0);
    // Only the end of standard error is compared, since other text may come before the message.
    EXPECT_TRUE(result.err.ends_with("\n" + UncheckedPasswordMessage("seller01") + "\n")) << result.err;
    const auto rows = cli.db.store().query("SELECT password FROM tbl_user");
    EXPECT_EQ(PasswordVault(cli.keyFile()).unprotect(rows[0].text("password")), "新密码");
}

TEST_F(MarketplaceCommandsTest, DeletingAnAccountNeedsAConfirmation) {
    addAndFetch("seller01", "p&ss#1");
    const auto offerCount = [&] {
        return cli.run({"offers", "--user", "seller01"}).lines().size();
    };

    // Without a terminal and without --yes nobody can answer, so the command prints the question,
    // names the option and changes nothing.
    test::CliResult result = cli.run({"account", "delete", "seller01"});
    EXPECT_EQ(result.status, 1);
    // The count comes from the stored offers, here the three fetched above, so the user sees how
    // much would go.
    const std::string question =
        "将删除 seller01 的 3 条信息及其计划时间，并删除用户 seller01。\n确定要删除吗？";
    EXPECT_EQ(result.err, question + "\nNot deleted: confirm with --yes when no terminal is there to ask.\n");
    cli.inIsTerminal = true;
    EXPECT_EQ(cli.run({"account", "delete", "seller01"}, "n\n").status, 1);
    EXPECT_EQ(accountNames(), (std::vector<std::string>{"seller01"}));
    EXPECT_EQ(offerCount(), 3u);

    result = cli.run({"account", "delete", "seller01"}, "y\n");
    EXPECT_EQ(result.status, 0);
    // The answer's own line break is typed by the user and not part of the program's output, so
    // the result follows "[y/N] " on the same line here.
    EXPECT_EQ(result.err, question + " [y/N] 已删除用户 seller01 及其 3 条信息\n");
    EXPECT_EQ(accountNames(), std::vector<std::string>{});
    EXPECT_EQ(offerCount(), 0u);

    cli.inIsTerminal = false;
    // --yes confirms a deletion but does not excuse a missing account: a second delete still ends
    // with status 1.
    result = cli.run({"account", "delete", "seller01", "--yes"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "请选择要删除的用户\n");
}

TEST_F(MarketplaceCommandsTest, FetchStoresTheOffersAndShowsProgress) {
    ASSERT_EQ(cli.run({"account", "add", "seller01"}, "p&ss#1\n").status, 0);
    test::CliResult result = cli.run({"fetch", "seller01"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "seller01\t3\n");
    // Progress goes to standard error as whole lines when that is no terminal, so standard output
    // holds just the account and its count, ready for a script.
    EXPECT_EQ(result.err, "读取数据进度: 0/3\n读取数据进度: 2/3\n读取数据进度: 3/3\n");
    // Columns are GID, title, planned time, status, category and user. No time is planned after a
    // first fetch, which leaves that column empty between two tabs.
    EXPECT_EQ(cli.run({"offers"}).lines(),
              (std::vector<std::string>{"1001\t不锈钢保温杯  一口价\t\t未重发\t杯子\tseller01",
                                        "1002\t玻璃杯\t\t未重发\t杯子\tseller01",
                                        "1003\t紫砂茶壶\t\t已重发\t茶壶\tseller01"}));

    // At a terminal the bar is redrawn in place: each state starts with '\r', and the finished bar
    // closes with the line break.
    cli.errIsTerminal = true;
    result = cli.run({"fetch", "seller01"});
    EXPECT_EQ(result.status, 0);
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with".
    EXPECT_EQ(result.err.rfind("\r读取数据进度: [------------------------------] 0/3", 0), 0u) << result.err;
    EXPECT_TRUE(result.err.ends_with("\r读取数据进度: [##############################] 3/3\n")) << result.err;
}

// The marketplace lists seller01's offers otherwise from then on: once twice (it shifted between
// pages), then broken off after its first page of three, then not at all.
TEST_F(MarketplaceCommandsTest, FetchKeepsTheStoredOffersUnlessTheListIsWholeOrEmptyingIsAllowed) {
    addAndFetch("seller01", "p&ss#1");
    const auto storedCount = [&] {
        return cli.run({"offers", "--user", "seller01"}).lines().size();
    };

    test::FakeAccount twice{"seller01", "p&ss#1", {}, {}};
    // Three rows but two different offers. A row seen twice means another may have been missed, so
    // the download counts as incomplete and must not replace what is stored.
    twice.offers = {
        {"1001", "不锈钢保温杯", "杯子"}, {"1001", "不锈钢保温杯", "杯子"}, {"1002", "玻璃杯", "杯子"}};
    test::FakeMarketplace shifted({twice});
    // From here on the commands talk to this simulator. Each later one takes over in turn, while
    // the earlier ones stay alive until the test ends.
    shifted.useAsMarketplace();
    test::CliResult result = cli.run({"fetch", "seller01"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.ends_with(std::string(kDownloadIncompleteMessage) + "\n")) << result.err;
    EXPECT_EQ(storedCount(), 3u);

    test::FakeAccount many{"seller01", "p&ss#1", {}, {}};
    // 1200 offers fill three pages, so that a page in the middle can fail with one still to come.
    for (int i = 0; i < 1200; ++i) {
        many.offers.push_back({std::to_string(3000 + i), "商品", "杯子"});
    }
    test::FakeMarketplace brokenOff({many});
    // Page 2 comes back in good order but with no rows. The message then names page 2 of 3 with 0
    // rows, and the three stored offers stay, although page 1 was read in full.
    brokenOff.setFault(R"({"path":"/offer/manage.htm","query_contains":"begin_page=2","list_rows":0})");
    brokenOff.useAsMarketplace();
    result = cli.run({"fetch", "seller01"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(ShortPageMessage(2, 3, 0) + "\n"), std::string::npos) << result.err;
    EXPECT_TRUE(result.err.ends_with(std::string(kDownloadIncompleteMessage) + "\n")) << result.err;
    EXPECT_EQ(storedCount(), 3u);

    // This account signs in and truly lists nothing, so the download is whole. Emptying the stored
    // offers would also drop their planned times, hence the refusal until --allow-empty is given.
    test::FakeMarketplace emptied({{"seller01", "p&ss#1", {}, {}}});
    emptied.useAsMarketplace();
    result = cli.run({"fetch", "seller01"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.ends_with(EmptyListingQuestion("seller01", 3) +
                                     "\n本地信息保持不变；确需清空时请加 --allow-empty\n"))
        << result.err;
    EXPECT_EQ(storedCount(), 3u);

    result = cli.run({"fetch", "seller01", "--allow-empty"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "seller01\t0\n");
    EXPECT_EQ(storedCount(), 0u);
}

TEST_F(MarketplaceCommandsTest, FetchRefusesAnAccountItCannotSignIn) {
    // Written straight into the table, past the sign-in that "account add" makes; the command
    // would refuse this password and the row could not exist.
    UserTable(cli.db.store()).insert(cli.db.vault(), "seller02", "an old password");
    test::CliResult result = cli.run({"fetch", "seller02"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "用户名密码验证失败\n");
    result = cli.run({"fetch", "seller09"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "请选择当前要更新的用户名\n");
}

TEST_F(MarketplaceCommandsTest, RepostSignsInAndRepostsTheListedOffersWithTheirOwnSessions) {
    addAndFetch("seller01", "p&ss#1");
    addAndFetch("seller02", "另一个密码");
    // The simulator has no seller03, so its sign-in fails. That must cost only its own offer and
    // not those of the other accounts.
    UserTable(cli.db.store()).insert(cli.db.vault(), "seller03", "an old password");
    cli.db.addOffer("3001", "旧茶杯", "杯子", "seller03");

    // Given out of order on purpose: the result lines follow the stored list. One failed offer is
    // enough for status 1, though two others were reposted.
    const test::CliResult result = cli.run({"repost", "3001", "2001", "1003", "1001"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.lines(),
              (std::vector<std::string>{"1001\tseller01\treposted", "1003\tseller01\tskipped",
                                        "2001\tseller02\treposted", "3001\tseller03\tfailed"}));
    EXPECT_EQ(result.err, "用户名密码验证失败\n");
    // What the simulator accepted, with the account whose session sent it. 1003, skipped, and
    // 3001, never signed in, are not among them.
    const auto reposts = market.reposts();
    ASSERT_EQ(reposts.size(), 2u);
    EXPECT_EQ(reposts[0].offerId + " " + reposts[0].form + " " + reposts[0].account,
              "1001 fixed_price seller01");
    EXPECT_EQ(reposts[1].offerId + " " + reposts[1].form + " " + reposts[1].account, "2001 direct seller02");
    EXPECT_EQ(cli.offerColumn("1001", "GSENDED"), "1");
    EXPECT_EQ(cli.offerColumn("2001", "GSENDED"), "1");
    // A failed offer keeps its mark at 0, so that a later try is not taken for a second repost and
    // skipped.
    EXPECT_EQ(cli.offerColumn("3001", "GSENDED"), "0");

    // Already reposted today: nothing is sent again.
    EXPECT_EQ(cli.run({"repost", "1001"}).lines(), (std::vector<std::string>{"1001\tseller01\tskipped"}));
    EXPECT_EQ(market.reposts().size(), 2u);

    // Marked on an earlier day: no mark today, as when the window starts.
    cli.db.store().execute("UPDATE tbl_ltime SET ltime = '2000-01-01 08:00:00'");
    // The mark in GSENDED was still 1, but tbl_ltime dates it to another day, so it no longer
    // holds the offer back.
    EXPECT_EQ(cli.run({"repost", "1001"}).lines(), (std::vector<std::string>{"1001\tseller01\treposted"}));
    EXPECT_EQ(market.reposts().size(), 3u);
}

TEST_F(MarketplaceCommandsTest, RunEndsWhenAnotherProgramWorksOnTheDatabase) {
    addAndFetch("seller01", "p&ss#1");
    // The lock lasts as long as this object, so it has to stay in a named variable until the run
    // has returned.
    const auto held = DatabaseLock::acquire(cli.db.file());
    ASSERT_TRUE(held);
    const test::CliResult result = cli.run({"run", "--once"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, DatabaseBusyMessage(cli.db.file()) + "\n");
    EXPECT_EQ(result.out, "");
}

// One send per offer and day: the program that holds the day (the window, "run") sends it, so a
// repost asked for here meanwhile is refused before anything is sent or signed in.
TEST_F(MarketplaceCommandsTest, RepostIsRefusedWhileAnotherProgramHoldsTheDay) {
    addAndFetch("seller01", "p&ss#1");
    {
        // The inner block ends the life of this object and with it the lock, which lets the same
        // command succeed right after.
        const auto held = DatabaseLock::acquire(cli.db.file());
        ASSERT_TRUE(held);
        const test::CliResult result = cli.run({"repost", "1001"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, std::string(kRepostDayHeldMessage) + "\n");
        EXPECT_EQ(result.out, "");
        // Neither sent nor marked: a mark without a send would make the program holding the lock
        // pass over the offer today.
        EXPECT_TRUE(market.reposts().empty());
        EXPECT_EQ(cli.offerColumn("1001", "GSENDED"), "0");
    }
    // Once that program has ended, the repost goes.
    EXPECT_EQ(cli.run({"repost", "1001"}).lines(), (std::vector<std::string>{"1001\tseller01\treposted"}));
    EXPECT_EQ(market.reposts().size(), 1u);
}

// One stop of a run: which kind of run it is, what it is busy with when the stop comes, and the
// exit status expected.
struct RunStopCase {
    const char* name;
    bool once;
    bool duringSignIn; // else while the run waits for a planned time
    int status;
};

class RunStop : public MarketplaceCommandsTest, public testing::WithParamInterface<RunStopCase> {};

// A stop is how the service ends, even while it signs in; only a single run cut short is
// interrupted. Either way no network failure is reported.
TEST_P(RunStop, EndsWithTheStatusOfHowItWasMeant) {
    addAndFetch("seller01", "p&ss#1");
    if (GetParam().duringSignIn) {
        // Set after the fetch, whose own sign-in must not be delayed. The stop comes after 1.5 s,
        // well inside these 5 s, so it meets a request still waiting for its answer.
        market.setFault(R"({"path":"/member/signin.htm","delay_ms":5000})");
    } else {
        // An hour ahead keeps the run waiting. Started at 23:30 that would be 00:30, a time
        // already passed today, which the run would catch up at once instead of waiting; hence the
        // skip when the hour comes out as 0.
        const std::tm local = LocalCalendarTime(std::time(nullptr) + 3600).value();
        if (local.tm_hour < 1) {
            GTEST_SKIP() << "the planned time would pass midnight";
        }
        char text[16];
        std::strftime(text, sizeof text, "%H:%M:%S", &local);
        ASSERT_EQ(cli.run({"interval", text, "1", "1002"}).status, 0);
    }
    // cli.run blocks this thread, so the stop has to come from another. The jthread joins when the
    // test body ends, before the fixture it refers to is destroyed.
    std::jthread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        cli.stop.request_stop();
    });
    std::vector<std::string> args{"run"};
    if (GetParam().once) {
        args.push_back("--once");
    }
    const test::CliResult result = cli.run(args);
    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_EQ(result.err.find("网络连接错误"), std::string::npos) << result.err;
    EXPECT_TRUE(market.reposts().empty());
}

// The status depends on --once alone and not on the moment of the stop: 0 for the service, 130 for
// the single run, the usual status of a program ended by Ctrl+C (128 plus signal 2).
INSTANTIATE_TEST_SUITE_P(Runs, RunStop,
                         testing::Values(RunStopCase{"ServiceWhileSigningIn", false, true, 0},
                                         RunStopCase{"OnceWhileSigningIn", true, true, 130},
                                         RunStopCase{"ServiceWhileWaiting", false, false, 0},
                                         RunStopCase{"OnceWhileWaiting", true, false, 130}),
                         [](const auto& info) { return info.param.name; });

// With power-off on, the end of "run --once" counts a minute down before the power-off, printed,
// and Ctrl+C meanwhile cancels it: the program ends as a completed run, the computer stays on.
TEST_F(MarketplaceCommandsTest, RunOnceCountsThePowerOffDownAndCtrlCCancelsIt) {
    addAndFetch("seller01", "p&ss#1");
    ASSERT_EQ(cli.run({"interval", "00:00:00", "1", "1001"}).status, 0); // caught up at once
    ASSERT_EQ(cli.run({"options", "--power-off", "on"}).status, 0);
    // The thread's own stop token is not cli.stop: it is requested when the jthread is destroyed,
    // so the polling ends soon if the run returns early. Otherwise it gives up after 600 × 100 ms,
    // one minute, and the test cannot hang.
    std::jthread stopper([&](std::stop_token stop) {
        for (int i = 0; i < 600 && !stop.stop_requested() && market.reposts().empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // The run ends with its 2 s start-up pause; the countdown lasts a minute.
        std::this_thread::sleep_for(std::chrono::seconds(8));
        cli.stop.request_stop();
    });
    const test::CliResult result = cli.run({"run", "--once"});
    // Unlike a stop during the run, which gives 130, this one comes when all the work is done, so
    // the status stays 0.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\tpower-off-in\t60\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(std::string("\tnotice\t") + kPowerOffCountdownNotice), std::string::npos);
    EXPECT_NE(result.out.find("\tpower-off-cancelled\n"), std::string::npos) << result.out;
    EXPECT_EQ(cli.power.requests, 0);
    EXPECT_EQ(market.reposts().size(), 1u);
}

// The failure program hears of the failed offer in its environment; it hangs, and the run goes
// on with the next offer regardless.
TEST_F(MarketplaceCommandsTest, RunTellsTheFailureProgramWithoutWaitingForIt) {
#ifdef _WIN32
    GTEST_SKIP() << "the failure program here is a POSIX shell script";
#endif
    addAndFetch("seller01", "p&ss#1");
    ASSERT_EQ(cli.run({"interval", "00:00:00", "1", "1001", "1002"}).status, 0); // both caught up at once
    // Only requests for 1001 fail; 1002, due a second later, goes through and shows that the run
    // went on.
    market.setFault(R"({"path":"/offer/deal_my_offer.htm","query_contains":"offer_id=1001","status":500})");
    const auto told = cli.db.dir() / "told.txt";
    // The script writes what it was told and then hangs. With exec the sleep takes the shell's
    // place, so the started process itself lasts 600 s, far longer than the minute this test
    // allows. A run that waited for it would not reach 1002 in time.
    const std::string script = "printf '%s|%s|%s|%s' \"$VEMTO_USER\" \"$VEMTO_GID\" \"$VEMTO_TITLE\" "
                               "\"$VEMTO_REASON\" > '" +
                               told.string() + "'; exec sleep 600";
    std::jthread stopper([&](std::stop_token stop) {
        for (int i = 0; i < 600 && !stop.stop_requested(); ++i) {
            // Both must have happened, in whichever order, before the stop; stopping after the
            // first could cut off the other. The service does not end by itself, so the stop is
            // requested even when the minute runs out.
            if (!market.reposts().empty() && !test::ReadBytes(told).empty()) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        cli.stop.request_stop();
    });
    const test::CliResult result = cli.run({"run", "--on-failure", "sh", "-c", script, "--"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(test::ReadBytes(told), "seller01|1001|不锈钢保温杯  一口价|HTTP 500");
    // The request answered with 500 is not counted as a repost, so 1002 stands alone.
    ASSERT_EQ(market.reposts().size(), 1u);
    EXPECT_EQ(market.reposts()[0].offerId, "1002");
    EXPECT_NE(result.out.find("repost-failed\t1001\tseller01"), std::string::npos) << result.out;
}

TEST_F(MarketplaceCommandsTest, RunWithoutAccountsSaysSoAndEnds) {
    // No stop is requested here: a run that waited for accounts to appear would never return.
    const test::CliResult result = cli.run({"run"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "当前没有用户，请添加用户\n");
}

TEST_F(MarketplaceCommandsTest, NoCommandPrintsAPasswordOrASignInAddress) {
    // Paired by position with the inputs below, so a command added here needs an input there too.
    // The third passes the password as an argument, and its error message must not repeat it.
    const std::vector<std::vector<std::string>> commands = {{"account", "add", "seller01"},
                                                            {"account", "add", "seller02"},
                                                            {"account", "add", "seller01", "p&ss#1"},
                                                            {"fetch", "seller01"},
                                                            {"repost", "1001"},
                                                            {"offers"},
                                                            {"account", "list"}};
    const std::vector<std::string> inputs = {"p&ss#1\n", "wrong\n", "", "", "", "", ""};
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const test::CliResult result = cli.run(commands[i], inputs[i]);
        // Besides the passwords themselves, right and wrong, this looks for "p%26ss", the form the
        // first takes when '&' is escaped for an address or a form.
        for (const char* secret : {"p&ss#1", "p%26ss", "wrong", "signin.htm", "sim_session"}) {
            EXPECT_EQ((result.out + result.err).find(secret), std::string::npos) << secret;
        }
    }
}

} // namespace
} // namespace vemto
