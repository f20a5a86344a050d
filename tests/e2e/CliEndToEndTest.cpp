#include "InstalledVemto.h"
#include "store/LocalStore.h"
#include "support/TestFiles.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

namespace vemto {
namespace {

using namespace std::chrono_literals;
using test::Lines;

const std::string kBigPassword = "p&ss#1 大";
const std::string kSmallPassword = "茶 pass";

// shop01 publishes 1,200 offers in three categories, every seventh at a fixed price; shop02
// publishes three.
std::vector<test::FakeAccount> Shops() {
    test::FakeAccount big{"shop01", kBigPassword, {}, {}};
    const char* categories[] = {"杯子", "茶壶", "茶具"};
    for (int i = 1; i <= 1200; ++i) {
        big.offers.push_back({std::to_string(100000 + i), "商品" + std::to_string(i), categories[i % 3],
                              i % 7 == 0, false, true});
    }
    test::FakeAccount small{"shop02", kSmallPassword, {}, {}};
    small.offers = {{"200001", "紫砂茶壶", "茶壶", false, false, true},
                    {"200002", "玻璃杯", "杯子", true, false, true},
                    {"200003", "茶盘", "茶具", false, false, true}};
    return {big, small};
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
        fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    return fields;
}

// The offers as `offers` prints them: GID, title, time, status, category, user.
std::vector<std::vector<std::string>> OfferRows(const test::Finished& listing) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : Lines(listing.out)) {
        rows.push_back(Fields(line));
    }
    return rows;
}

bool InsideWindows(const std::string& time) {
    return (time >= "08:00:00" && time <= "12:00:00") || (time >= "14:00:00" && time <= "18:00:00");
}

class CliEndToEnd : public testing::Test {
protected:
    CliEndToEnd() : market(Shops()), vemto(market) {}

    // Runs a command that must succeed and returns what it printed.
    test::Finished ok(const std::vector<std::string>& args, const std::string& input = {}) {
        test::Finished finished = vemto.cli(args, input);
        EXPECT_EQ(finished.status, 0) << args.front() << ": " << finished.err;
        everything += finished.out + finished.err;
        return finished;
    }

    void addAccountsAndFetch() {
        ok({"account", "add", "shop01"}, kBigPassword + "\n");
        ok({"account", "add", "shop02"}, kSmallPassword + "\n");
        ok({"fetch", "shop01"});
        ok({"fetch", "shop02"});
    }

    test::FakeMarketplace market;
    test::InstalledVemto vemto;
    std::string everything; // all that the commands printed
};

TEST_F(CliEndToEnd, AccountsOffersPlansAndAnUnattendedRunAgainstTheMarketplace) {
    if (test::SecondsToMidnight(std::chrono::system_clock::now()) < 180) {
        GTEST_SKIP() << "the run would cross midnight and meet the daily reset";
    }
    // Accounts: a rejected password is refused and nothing is stored.
    test::Finished refused = vemto.cli({"account", "add", "shop01"}, "p&ss#2\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "用户名密码验证错误，请确认用户名和密码\n");
    EXPECT_EQ(ok({"account", "list"}).out, "");
    ok({"account", "add", "shop01"}, kBigPassword + "\n");
    ok({"account", "add", "shop02"}, kSmallPassword + "\n");
    EXPECT_EQ(ok({"account", "list"}).out, "shop01\nshop02\n");

    // Downloads.
    const test::Finished bigFetch = ok({"fetch", "shop01"});
    EXPECT_EQ(bigFetch.out, "shop01\t1200\n");
    EXPECT_EQ(Lines(bigFetch.err).size(), 11u);
    EXPECT_EQ(Lines(bigFetch.err).back(), "读取数据进度: 1200/1200");
    EXPECT_EQ(ok({"fetch", "shop02"}).out, "shop02\t3\n");
    EXPECT_EQ(OfferRows(ok({"offers"})).size(), 1203u);
    EXPECT_EQ(OfferRows(ok({"offers", "--user", "shop02", "--category", "杯子"})),
              (std::vector<std::vector<std::string>>{
                  {"200002", "玻璃杯  一口价", "", "未重发", "杯子", "shop02"}}));

    // Windows and rules.
    ok({"window", "add", "14:00:00", "18:00:00"});
    ok({"window", "add", "8:00:00", "12:00:00"});
    const test::Finished overlap = vemto.cli({"window", "add", "11:00:00", "15:00:00"});
    EXPECT_EQ(overlap.status, 1);
    EXPECT_EQ(overlap.err, "设置的时间段重叠，请重新设置\n");
    EXPECT_EQ(ok({"window", "list"}).out, "08:00:00\t12:00:00\n14:00:00\t18:00:00\n");
    EXPECT_EQ(ok({"rules", "set", "0", "0 30"}).out, "minutes\t0\nseconds\t0 30\n");

    // Even spread over both windows, in list order.
    const auto even = OfferRows(ok({"plan", "--even", "--user", "shop01"}));
    ASSERT_EQ(even.size(), 1200u);
    EXPECT_EQ(even.front()[2], "08:00:00");
    for (std::size_t i = 0; i < even.size(); ++i) {
        EXPECT_TRUE(InsideWindows(even[i][2])) << even[i][2];
        if (i > 0) {
            EXPECT_LE(even[i - 1][2], even[i][2]);
        }
    }
    EXPECT_EQ(OfferRows(ok({"offers", "--user", "shop01"})), even);

    // By rules, each category of each account on its own.
    const auto byRules = OfferRows(ok({"plan", "--rules", "--by-category"}));
    ASSERT_EQ(byRules.size(), 1203u);
    std::set<std::string> categoriesSeen;
    for (const auto& row : byRules) {
        const std::string& time = row[2];
        EXPECT_TRUE(InsideWindows(time) && time[4] == '0' &&
                    (time.substr(6) == "00" || time.substr(6) == "30"))
            << time;
        if (categoriesSeen.insert(row[5] + "/" + row[4]).second) {
            EXPECT_EQ(time, "08:00:00") << row[5] << " " << row[4];
        }
    }
    EXPECT_EQ(categoriesSeen.size(), 6u);

    // A new download replaces shop01's offers; the offers still listed keep their planned times.
    const auto plannedBefore = OfferRows(ok({"offers", "--user", "shop01"}));
    ok({"fetch", "shop01"});
    EXPECT_EQ(OfferRows(ok({"offers", "--user", "shop01"})), plannedBefore);
    // The run below is to repost a handful only: forget the other plans.
    LocalStore::open(vemto.database())->execute("UPDATE tbl_goods SET GSENDTIME = NULL");

    // A handful of offers planned a few seconds ahead, two seconds apart, in list order.
    const std::vector<std::string> handful = {"200003", "100700", "200001", "100007", "200002"};
    const auto start = std::chrono::system_clock::now() + 10s;
    const std::string startText = test::LocalTimeText(start);
    std::vector<std::string> args{"interval", startText, "2"};
    args.insert(args.end(), handful.begin(), handful.end());
    const auto planned = OfferRows(ok(args));
    ASSERT_EQ(planned.size(), handful.size());
    std::map<std::string, std::string> owner;
    std::map<std::string, std::int64_t> plannedMs;
    std::vector<std::string> listOrder;
    for (const auto& row : OfferRows(ok({"offers"}))) {
        if (std::find(handful.begin(), handful.end(), row[0]) != handful.end()) {
            listOrder.push_back(row[0]);
        }
    }
    for (std::size_t k = 0; k < planned.size(); ++k) {
        const std::string& gid = planned[k][0];
        EXPECT_EQ(gid, listOrder[k]);
        EXPECT_EQ(planned[k][2], test::LocalTimeText(start + std::chrono::seconds(2 * k)));
        owner[gid] = planned[k][5];
        plannedMs[gid] = test::LocalInstantMs(start, planned[k][2]);
    }

    // The run; a second one on the same database says it is busy and ends.
    const auto run = vemto.startCli({"run", "--once"});
    ASSERT_TRUE(run->waitForOutput("\trun-started", 20s)) << run->err();
    const test::Finished second = vemto.cli({"run", "--once"});
    EXPECT_EQ(second.status, 1);
    EXPECT_TRUE(second.err.starts_with("另一个 Vemto 程序正在使用数据库 ")) << second.err;
    EXPECT_TRUE(second.err.ends_with("Wsvemto.dll，本程序将退出\n")) << second.err;
    const auto status = run->wait(60s);
    ASSERT_TRUE(status.has_value()) << run->out();
    EXPECT_EQ(*status, 0) << run->err();
    everything += run->out() + run->err();

    // Each planned offer reposted once, within a second of its planned time, with its own
    // account's session.
    const auto reposts = market.reposts();
    ASSERT_EQ(reposts.size(), handful.size());
    for (const auto& repost : reposts) {
        ASSERT_TRUE(plannedMs.contains(repost.offerId)) << repost.offerId;
        EXPECT_EQ(std::count_if(reposts.begin(), reposts.end(),
                                [&](const auto& other) { return other.offerId == repost.offerId; }),
                  1);
        EXPECT_EQ(repost.account, owner[repost.offerId]);
        EXPECT_GE(repost.timeMs - plannedMs[repost.offerId], 0) << repost.offerId;
        EXPECT_LT(repost.timeMs - plannedMs[repost.offerId], 1000) << repost.offerId;
    }

    // One line per event, each with the local time.
    const std::vector<std::string> events = Lines(run->out());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(Fields(events.front())[1], "run-started");
    EXPECT_EQ(Fields(events.back())[1], "run-ended");
    std::set<std::string> signedIn;
    std::set<std::string> reposted;
    for (const std::string& line : events) {
        const auto fields = Fields(line);
        EXPECT_EQ(fields[0].size(), 19u) << line; // "YYYY-MM-DD HH:MM:SS"
        if (fields[1] == "signed-in") {
            signedIn.insert(fields[2]);
        } else if (fields[1] == "reposted") {
            ASSERT_EQ(fields.size(), 5u) << line;
            reposted.insert(fields[2]);
            EXPECT_EQ(fields[3], owner[fields[2]]);
            EXPECT_GE(std::stod(fields[4]), 0.0);
            EXPECT_LT(std::stod(fields[4]), 1.0);
        }
    }
    EXPECT_EQ(signedIn, (std::set<std::string>{"shop01", "shop02"}));
    EXPECT_EQ(reposted, std::set<std::string>(handful.begin(), handful.end()));

    // The marks are in the store for every front end.
    for (const auto& row : OfferRows(ok({"offers"}))) {
        EXPECT_EQ(row[3], plannedMs.contains(row[0]) ? "已重发" : "未重发") << row[0];
    }

    // No password in any output, nor in clear in the database.
    for (const std::string& secret : {kBigPassword, kSmallPassword, std::string("p&ss#2")}) {
        EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
        EXPECT_EQ(vemto.databaseBytes().find(secret), std::string::npos) << secret;
    }
}

// Offers whose time has passed reach the marketplace one after another at the pace, never as a
// burst: the marketplace's own clock shows the gaps. The run's pace wins over the stored one.
TEST_F(CliEndToEnd, PassedOffersReachTheMarketplaceAtThePace) {
    const long toMidnight = test::SecondsToMidnight(std::chrono::system_clock::now());
    if (toMidnight < 120 || toMidnight > 86400 - 120) {
        GTEST_SKIP() << "the planned times must have passed today and the run must not meet the daily reset";
    }
    ok({"account", "add", "shop02"}, kSmallPassword + "\n");
    ok({"fetch", "shop02"});
    ok({"interval", "00:00:01", "1", "200001", "200002", "200003"});
    ok({"options", "--catch-up-pace", "0"});
    const test::Finished run = ok({"run", "--once", "--catch-up-pace", "2"});
    const auto reposts = market.reposts();
    ASSERT_EQ(reposts.size(), 3u) << run.out;
    for (std::size_t k = 1; k < reposts.size(); ++k) {
        // Paced from the start of one request to the next; the answer's way back may differ a little.
        EXPECT_GE(reposts[k].timeMs - reposts[k - 1].timeMs, 1900) << reposts[k].offerId;
    }
}

TEST_F(CliEndToEnd, RunKeepsGoingUntilASignalStopsIt) {
    if (test::RunsOnWindows()) {
        GTEST_SKIP() << "SIGTERM and SIGINT are POSIX; Windows' Ctrl+C reaches only a program of the "
                        "test's own console";
    }
    if (test::SecondsToMidnight(std::chrono::system_clock::now()) < 120) {
        GTEST_SKIP() << "the planned offer would not wait";
    }
    addAccountsAndFetch();
    // One offer planned for the last minute of the day keeps its worker waiting.
    ok({"interval", "23:59:00", "1", "200001"});
    for (const int signal : {SIGTERM, SIGINT}) {
        const auto run = vemto.startCli({"run"});
        ASSERT_TRUE(run->waitForOutput("\tsigned-in\tshop02", 20s)) << run->err();
        // Commands that only read the database work meanwhile.
        EXPECT_EQ(OfferRows(ok({"offers", "--user", "shop02"})).size(), 3u);
        run->signal(signal);
        const auto status = run->wait(10s);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0) << run->err();
        EXPECT_EQ(Fields(Lines(run->out()).back())[1], "run-ended");
        EXPECT_TRUE(market.reposts().empty());
    }
}

} // namespace
} // namespace vemto
