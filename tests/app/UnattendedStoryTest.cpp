// Two days of an unattended Vemto on the test's clock against the marketplace simulator: a
// refused sign-in, a restart, a short network blip, the marketplace down across midnight and
// every session expired at noon. By the simulator's own record, every planned offer is reposted
// exactly once a day.
#include "AppFixture.h"
#include "app/OfferRefresh.h"
#include "store/ChatRobotSettings.h"
#include "store/DailyRefreshSetting.h"
#include "store/OfferTable.h"
#include "store/UserTable.h"
#include "support/FakeMarketplace.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace vemto {
namespace {

using test::LocalTime;

struct PlannedOffer {
    const char* gid;
    const char* user;
    const char* time;
};

constexpr PlannedOffer kPlanned[] = {
    {"1001", "seller01", "09:00:00"}, {"1002", "seller01", "13:00:00"}, {"1003", "seller01", "15:30:00"},
    {"1004", "seller01", "19:59:00"}, {"2001", "seller02", "10:00:00"}, {"2002", "seller02", "14:00:00"},
    {"2003", "seller02", "00:00:30"},
};

class UnattendedStoryTest : public testing::Test {
protected:
    UnattendedStoryTest() {
        f.storeUser("seller01", "p&ss#1");
        f.storeUser("seller02", "另一个密码");
        for (const PlannedOffer& offer : kPlanned) {
            f.db.addOffer(offer.gid, std::string("offer ") + offer.gid, "杯子", offer.user, offer.time);
        }
    }

    void start() {
        VemtoCore& core = f.makeCore();
        ASSERT_EQ(core.loadAtStartup(), VemtoCore::StartupOutcome::Ready);
        EXPECT_FALSE(core.startBackgroundWork());
    }
    void restart() {
        f.core->shutDown(f.core->options());
        start();
    }
    void liveUntil(TimePoint moment) { ASSERT_TRUE(f.driveTo(moment)) << "stuck before the moment"; }
    std::map<std::string, int> taken() const { return f.repostsTaken(); }
    static std::map<std::string, int> OncePerOffer() {
        std::map<std::string, int> once;
        for (const PlannedOffer& offer : kPlanned) {
            once[offer.gid] = 1;
        }
        return once;
    }

    test::AppFixture f;
};

TEST_F(UnattendedStoryTest, EveryPlannedOfferIsRepostedExactlyOnceADay) {
    // Day 1, 08:00: seller02's first sign-in is refused.
    f.market.setFault(
        R"({"path":"/member/signin.htm","query_contains":"LoginId=seller02","rejection":true,"times":1})");
    start();
    liveUntil(LocalTime(2026, 12, 16, 11, 0, 0));
    EXPECT_EQ(taken(), (std::map<std::string, int>{{"1001", 1}}));

    // A restart in the middle of the day: seller02 signs in now and catches up.
    restart();
    liveUntil(LocalTime(2026, 12, 16, 12, 30, 0));
    // A short blip: the next three repost requests (1002's at 13:00) get no useful answer.
    f.market.setFault(R"({"path":"/offer/deal_my_offer.htm","status":503,"times":3})");
    liveUntil(LocalTime(2026, 12, 16, 23, 0, 0));
    const std::map<std::string, int> day1 = taken();
    EXPECT_EQ(day1, OncePerOffer());

    // The marketplace is down from 23:00 until ten past midnight.
    f.market.setFault(R"({"path":"*","status":503})");
    liveUntil(LocalTime(2026, 12, 17, 0, 10, 0));
    f.market.clearFaults();
    // At noon every session expires.
    liveUntil(LocalTime(2026, 12, 17, 12, 0, 0));
    f.market.expireSessions();
    liveUntil(LocalTime(2026, 12, 17, 23, 0, 0));

    std::map<std::string, int> day2 = taken();
    for (auto& [gid, count] : day2) {
        count -= day1.count(gid) ? day1.at(gid) : 0;
    }
    EXPECT_EQ(day2, OncePerOffer());
    const auto reposts = f.market.reposts();
    EXPECT_TRUE(std::any_of(reposts.begin(), reposts.end(), [](const auto& r) { return r.account.empty(); }))
        << "a repost met an expired session and was asked again";

    // Nothing was deleted, nothing waited for a click, and Vemto is still at work.
    EXPECT_EQ(UserTable(f.db.store()).names(), (std::vector<std::string>{"seller01", "seller02"}));
    for (const PlannedOffer& offer : kPlanned) {
        const auto offers = OfferTable(f.db.store()).accountOffers(offer.user);
        const auto stored = std::find_if(offers.begin(), offers.end(),
                                         [&](const OfferRecord& o) { return o.gid == offer.gid; });
        ASSERT_NE(stored, offers.end()) << offer.gid;
        EXPECT_EQ(stored->sendTime, offer.time) << offer.gid;
    }
    EXPECT_TRUE(f.ui.messenger.messages().empty());
    EXPECT_FALSE(f.ui.messenger.notices().empty()) << "the refusal and the outage were told";
    EXPECT_TRUE(f.core->watcherRunning());
}

} // namespace
} // namespace vemto

namespace vemto {
namespace {

using test::LocalTime;

// Day 1 of seller01's three offers planned evenly in 06:00-10:00, the daily refresh at 07:30 and
// a robot in the group chat; overnight the seller publishes two offers and withdraws one.
class DailyRefreshStory : public ::testing::Test {
protected:
    void SetUp() override {
        f.storeUser("seller01", "p&ss#1");
        f.storeUser("seller02", "另一个密码");
        SaveDailyRefreshSetting(f.db.store(), {.on = true, .minuteOfDay = 7 * 60 + 30});
        f.market.setRobotSecret("SECsecret"); // the simulator refuses a message without its signature
        SaveChatRobots(f.db.store(), f.db.vault(),
                       {f.market.url("/robot/send?access_token=dt"), "SECsecret", {}});
        VemtoCore& core = f.makeCore();
        ASSERT_EQ(core.loadAtStartup(), VemtoCore::StartupOutcome::Ready);
        for (const char* seller : {"seller01", "seller02"}) {
            ASSERT_TRUE(core.startDownload(seller, f.ui));
            core.waitForDownload({});
        }
        core.saveTimeWindowText("06:00:00---10:00:00|");
        ScheduleRequest evenly;
        evenly.windowText = "06:00:00---10:00:00|";
        evenly.mode = PlanMode::Even;
        const Plan day1 =
            core.plan(evenly, {{"1001", "seller01"}, {"1002", "seller01"}, {"1003", "seller01"}});
        ASSERT_EQ(day1.size(), 3u);
        ASSERT_EQ(plannedTimes(), (std::map<std::string, std::string>{
                                      {"1001", "06:00:00"}, {"1002", "08:00:00"}, {"1003", "10:00:00"}}));
        EXPECT_FALSE(core.startBackgroundWork());
        ASSERT_TRUE(core.dailyRefreshRunning());
    }

    void publishAndWithdraw() {
        test::FakeAccount changed{"seller01", "p&ss#1", {}, {}};
        changed.offers = {{"1001", "不锈钢保温杯", "杯子", true, false, true},
                          {"1003", "紫砂茶壶", "茶壶", false, false, true},
                          {"1004", "新品水杯", "杯子"},
                          {"1005", "新品茶盘", "茶具"}};
        f.market.replaceOffers(changed);
    }

    std::map<std::string, std::string> plannedTimes() {
        std::map<std::string, std::string> times;
        for (const OfferRecord& offer : OfferTable(f.db.store()).accountOffers("seller01")) {
            times[offer.gid] = offer.sendTime.str();
        }
        return times;
    }

    test::AppFixture f;
};

// At 07:30 the refresh downloads every account again: the new offers take free seconds of the
// even spread, the others keep theirs, and the new offer whose time has passed is reposted at
// once. The withdrawn one (a third of the account) stays until the next day's refresh agrees.
TEST_F(DailyRefreshStory, NewOffersArePlannedIntoFreeSecondsAndWithdrawnOnesDropOut) {
    VemtoCore& core = *f.core;
    ASSERT_TRUE(f.driveTo(LocalTime(2026, 12, 17, 7, 0, 0)));
    // Day 1's 1001 and 1002 (the list showed 1003 reposted already), and 1001 at 06:00 of day 2.
    ASSERT_EQ(f.market.reposts().size(), 3u);
    const std::size_t day2Start = 2;
    publishAndWithdraw();
    ASSERT_TRUE(f.driveTo(LocalTime(2026, 12, 17, 23, 0, 0)));

    // Five offers spread over 06:00-10:00: 1004 takes 07:00 (past at the refresh: reposted at
    // once), 1005 09:00; the old ones stay.
    EXPECT_EQ(plannedTimes(), (std::map<std::string, std::string>{{"1001", "06:00:00"},
                                                                  {"1002", "08:00:00"},
                                                                  {"1003", "10:00:00"},
                                                                  {"1004", "07:00:00"},
                                                                  {"1005", "09:00:00"}}));
    std::map<std::string, int> day2;
    const auto reposts = f.market.reposts();
    for (std::size_t i = day2Start; i < reposts.size(); ++i) {
        ++day2[reposts[i].offerId];
    }
    EXPECT_EQ(day2,
              (std::map<std::string, int>{{"1001", 1}, {"1002", 1}, {"1003", 1}, {"1004", 1}, {"1005", 1}}));

    std::vector<std::string> refreshed;
    std::vector<std::string> newOffers;
    std::string caughtUpAt;
    for (const HistoryEntry& entry : core.history("2026-12-17")) {
        if (entry.outcome == RepostOutcome::Refreshed) {
            refreshed.push_back(entry.time + " " + entry.userName + " " + entry.detail);
        } else if (entry.gid == "1004" || entry.gid == "1005") {
            newOffers.push_back(entry.gid + " " + std::string(OutcomeWord(entry.outcome)) + " " +
                                entry.detail);
            if (entry.gid == "1004") {
                caughtUpAt = entry.time;
            } else {
                EXPECT_EQ(entry.time, "2026-12-17 09:00:00");
            }
        }
    }
    EXPECT_EQ(newOffers,
              (std::vector<std::string>{"1004 reposted " + std::string(kCaughtUpDetail), "1005 reposted "}));
    // Within the refresh's minute: the new run takes the day over from the old one first.
    EXPECT_TRUE(caughtUpAt >= "2026-12-17 07:30:00" && caughtUpAt <= "2026-12-17 07:31:00") << caughtUpAt;
    const std::string counts = RefreshCountsText(2, 0, 1);
    EXPECT_EQ(refreshed, (std::vector<std::string>{"2026-12-17 07:30:00 seller01 " + counts,
                                                   "2026-12-17 07:30:00 seller02 新增 0 条，下架 0 条"}));
    const std::vector<std::string> notices = f.ui.messenger.notices();
    EXPECT_EQ(std::count(notices.begin(), notices.end(), "每日自动更新商品信息：" + counts), 1)
        << ::testing::PrintToString(notices);
    EXPECT_EQ(std::count(notices.begin(), notices.end(), HeldWithdrawalMessage("seller01", 1, true)), 1);
    EXPECT_TRUE(f.ui.messenger.messages().empty()) << "nothing waited for a click";

    // The group chat heard of the refresh once, and of day 2's end (every message signed).
    const std::vector<test::RobotMessage> robot = f.market.robotMessages();
    const auto robotSaid = [&](const std::string& text) {
        return std::count_if(robot.begin(), robot.end(), [&](const test::RobotMessage& message) {
            return message.content.find(text) != std::string::npos;
        });
    };
    EXPECT_EQ(robotSaid(counts), 1) << ::testing::PrintToString(robot);
    EXPECT_EQ(robotSaid("今日重发完成：已重发 5 / 5，失败 0"), 1) << ::testing::PrintToString(robot);

    // Day 3's refresh finds 1002 missing again: it goes.
    ASSERT_TRUE(f.driveTo(LocalTime(2026, 12, 18, 7, 31, 0)));
    refreshed.clear();
    for (const HistoryEntry& entry : core.history("2026-12-18")) {
        if (entry.outcome == RepostOutcome::Refreshed) {
            refreshed.push_back(entry.userName + " " + entry.detail);
        }
    }
    EXPECT_EQ(refreshed,
              (std::vector<std::string>{"seller01 新增 0 条，下架 1 条", "seller02 新增 0 条，下架 0 条"}));
    EXPECT_FALSE(plannedTimes().contains("1002"));
}

// The person stopped the day's run before the refresh: the new offers are planned, and nothing is
// sent until the person starts a run again (or the next day's run starts by itself).
TEST_F(DailyRefreshStory, ARunThePersonStoppedStaysStopped) {
    VemtoCore& core = *f.core;
    ASSERT_TRUE(f.driveTo(LocalTime(2026, 12, 17, 7, 0, 0)));
    core.stopRun();
    const std::size_t before = f.market.reposts().size();
    publishAndWithdraw();
    ASSERT_TRUE(f.driveTo(LocalTime(2026, 12, 17, 12, 0, 0)));
    EXPECT_EQ(plannedTimes().at("1004"), "07:00:00") << "planned all the same";
    EXPECT_EQ(f.market.reposts().size(), before) << "no run started behind the person's back";
    core.startRun();
    ASSERT_TRUE(f.driveTo(LocalTime(2026, 12, 17, 12, 1, 0)));
    EXPECT_GT(f.market.reposts().size(), before) << "the person's own start catches up";
    core.shutDown(core.options());
}

// The marketplace is down at the refresh's time: nothing stored is removed, and the refresh is
// tried again as a sign-in is until the marketplace answers.
TEST(DailyRefreshOutage, ARefreshThatFailsKeepsTheOffersAndIsTriedAgain) {
    test::AppFixture f;
    f.storeUser("seller01", "p&ss#1");
    SaveDailyRefreshSetting(f.db.store(), {.on = true, .minuteOfDay = 9 * 60});
    VemtoCore& core = f.makeCore();
    ASSERT_EQ(core.loadAtStartup(), VemtoCore::StartupOutcome::Ready);
    ASSERT_TRUE(core.startDownload("seller01", f.ui));
    core.waitForDownload({});
    ASSERT_EQ(core.loadedAccount("seller01")->offers.size(), 3u);
    EXPECT_FALSE(core.startBackgroundWork());

    test::FakeAccount changed{"seller01", "p&ss#1", {}, {}};
    changed.offers = {{"1001", "不锈钢保温杯", "杯子", true, false, true}, {"1004", "新品水杯", "杯子"}};
    f.market.replaceOffers(changed);
    f.market.setFault(R"({"path":"*","status":503})");
    ASSERT_TRUE(f.driveTo(LocalTime(2026, 12, 16, 9, 5, 0)));
    EXPECT_EQ(core.loadedAccount("seller01")->offers.size(), 3u) << "a failed refresh removes nothing";
    const auto refreshedLines = [&] {
        std::vector<std::string> lines;
        for (const HistoryEntry& entry : core.history("2026-12-16")) {
            if (entry.outcome == RepostOutcome::Refreshed) {
                lines.push_back(entry.time + " " + entry.detail);
            }
        }
        return lines;
    };
    EXPECT_TRUE(refreshedLines().empty());

    f.market.clearFaults();
    ASSERT_TRUE(f.driveTo(LocalTime(2026, 12, 16, 9, 30, 0)));
    // Tried at 09:00:00, 09:00:10, 09:00:40, 09:01:40, 09:03:40, then every 5 minutes: 09:08:40.
    // Two of three withdrawn at once: kept until a later day's refresh agrees.
    EXPECT_EQ(refreshedLines(),
              std::vector<std::string>{"2026-12-16 09:08:40 " + RefreshCountsText(1, 0, 2)});
    std::vector<std::string> gids;
    const Account seller = core.loadedAccount("seller01").value_or(Account{});
    for (const OfferRecord& offer : seller.offers) {
        gids.push_back(offer.gid);
    }
    EXPECT_EQ(gids, (std::vector<std::string>{"1001", "1004", "1002", "1003"}));
    const std::vector<std::string> notices = f.ui.messenger.notices();
    EXPECT_EQ(
        std::count(notices.begin(), notices.end(), "每日自动更新商品信息：" + RefreshCountsText(1, 0, 2)), 1);
    EXPECT_EQ(std::count(notices.begin(), notices.end(), "用户名密码验证失败"), 1)
        << "the first try's failure is told, its later tries are not";
}

} // namespace
} // namespace vemto
