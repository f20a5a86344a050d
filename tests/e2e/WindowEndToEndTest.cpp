/*
 * Runs the real window program and the command line against one database and a simulated
 * marketplace. The command line stores an account and plans three offers; the window then has to
 * repost them on time while a competing run is turned away. After the window has ended, the
 * command line reads back what it stored.
 */
#include "InstalledVemto.h"

#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <thread>

#ifndef VEMTO_WINDOW_PATH
#error "VEMTO_WINDOW_PATH must name the window program"
#endif

namespace vemto {
namespace {

using namespace std::chrono_literals;

const std::string kPassword = "茶 pass";

TEST(WindowEndToEnd, TheWindowAndTheCommandLineShareOneStore) {
    // Three minutes leave room for the lead of 12 s, the 40 s wait and the 20 s shutdown.
    if (test::SecondsToMidnight(std::chrono::system_clock::now()) < 180) {
        GTEST_SKIP() << "the run would cross midnight and meet the daily reset";
    }
    test::FakeAccount shop{"shop02", kPassword, {}, {}};
    shop.offers = {{"200001", "紫砂茶壶", "茶壶", false, false, true},
                   {"200002", "玻璃杯", "杯子", true, false, true},
                   {"200003", "茶盘", "茶具", false, false, true}};
    test::FakeMarketplace market({shop});
    test::InstalledVemto vemto(market);

    // The command line adds the account, downloads its offers and plans them a few seconds ahead.
    ASSERT_EQ(vemto.cli({"account", "add", "shop02"}, kPassword + "\n").status, 0);
    ASSERT_EQ(vemto.cli({"fetch", "shop02"}).status, 0);
    const auto start = std::chrono::system_clock::now() + 12s;
    const test::Finished planned =
        vemto.cli({"interval", test::LocalTimeText(start), "1", "200003", "200001", "200002"});
    ASSERT_EQ(planned.status, 0) << planned.err;
    std::map<std::string, std::int64_t> plannedMs;
    for (int k = 0; k < 3; ++k) {
        // The offers were named in another order, but the expected times follow their ids: 200001
        // first, 200003 two seconds later. Going through the text drops the fraction, so a start
        // at 10:00:05.7 is expected as 10:00:05.000.
        plannedMs["20000" + std::to_string(k + 1)] =
            test::LocalInstantMs(start, test::LocalTimeText(start + std::chrono::seconds(k)));
    }

    // The window signs that account in at its start and reposts the offers at their times.
    const auto window = vemto.startWindow(VEMTO_WINDOW_PATH);
    // One deadline serves both waiting loops; the steady clock keeps it unaffected by changes of
    // the system time.
    const auto giveUp = std::chrono::steady_clock::now() + 40s;
    // wait(0ms) only polls, so a window that has already ended stops the loop early.
    while (market.reposts().empty() && std::chrono::steady_clock::now() < giveUp && !window->wait(0ms)) {
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(market.reposts().empty()) << window->err();

    // Meanwhile the window holds the database: the command line's run refuses it.
    const test::Finished refused = vemto.cli({"run", "--once"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.starts_with("另一个 Vemto 程序正在使用数据库 ")) << refused.err;

    while (market.reposts().size() < 3 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(100ms);
    }
    window->signal(SIGTERM);
    // Status 0 shows that the window shut down in order on SIGTERM instead of being ended by it.
    const auto status = window->wait(20s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << window->err();

    const auto reposts = market.reposts();
    ASSERT_EQ(reposts.size(), 3u);
    for (const auto& repost : reposts) {
        // Checked first, because operator[] below would insert a planned time of 0 for an unknown
        // offer.
        ASSERT_TRUE(plannedMs.contains(repost.offerId)) << repost.offerId;
        EXPECT_EQ(repost.account, "shop02");
        EXPECT_GE(repost.timeMs - plannedMs[repost.offerId], 0) << repost.offerId;
        EXPECT_LT(repost.timeMs - plannedMs[repost.offerId], 1000) << repost.offerId;
    }
    // The window's marks are what the command line reads.
    const test::Finished offers = vemto.cli({"offers"});
    std::istringstream lines(offers.out);
    int marked = 0;
    for (std::string line; std::getline(lines, line);) {
        // The tabs on both sides make the mark match as a whole field, not as part of a title.
        marked += line.find("\t已重发\t") != std::string::npos;
    }
    EXPECT_EQ(marked, 3) << offers.out;
}

} // namespace
} // namespace vemto
