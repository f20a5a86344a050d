// The daily refresh run unattended against the marketplace simulator on the test's clock: a list
// the marketplace breaks off, offers withdrawn in numbers, a store that fails between download and
// plan, a resting account, full windows and a start after the refresh's time. Whatever happens,
// no offer the marketplace still lists is removed and every listed offer of a planned account is
// planned inside the windows.
#include "AppFixture.h"
#include "app/OfferRefresh.h"
#include "store/DailyRefreshSetting.h"
#include "store/OfferTable.h"
#include "web/DownloadEvents.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace vemto {
namespace {

using test::LocalTime;

// count offers of seller01, identifiers from 100000 on.
test::FakeAccount ManyOffers(int count) {
    test::FakeAccount seller{"seller01", "p&ss#1", {}, {}};
    for (int i = 0; i < count; ++i) {
        seller.offers.push_back({std::to_string(100000 + i), "商品 " + std::to_string(i), "杯子"});
    }
    return seller;
}

class RefreshSafetyStory : public testing::Test {
protected:
    // seller01 downloaded with the marketplace's offers, the refresh at 09:00 (the clock stands
    // at 08:00).
    void startWith(const test::FakeAccount& seller) {
        f.storeUser("seller01", "p&ss#1");
        f.market.replaceOffers(seller);
        SaveDailyRefreshSetting(f.db.store(), {.on = true, .minuteOfDay = 9 * 60});
        VemtoCore& core = f.makeCore();
        ASSERT_EQ(core.loadAtStartup(), VemtoCore::StartupOutcome::Ready);
        ASSERT_TRUE(core.startDownload("seller01", f.ui));
        core.waitForDownload({});
        ASSERT_EQ(storedCount(), seller.offers.size());
    }
    void startBackgroundWork() {
        EXPECT_FALSE(f.core->startBackgroundWork());
        ASSERT_TRUE(f.core->dailyRefreshRunning());
    }

    std::size_t storedCount() { return OfferTable(f.db.store()).accountOffers("seller01").size(); }
    std::vector<std::string> refreshedLines(const std::string& day) {
        std::vector<std::string> lines;
        for (const HistoryEntry& entry : f.core->history(day)) {
            if (entry.outcome == RepostOutcome::Refreshed) {
                lines.push_back(entry.time.substr(11) + " " + entry.detail);
            }
        }
        return lines;
    }
    long noticesSaying(const std::string& text) {
        const std::vector<std::string> notices = f.ui.messenger.notices();
        return std::count(notices.begin(), notices.end(), text);
    }

    test::AppFixture f;
};

// bigshop's 20,000 offers on 40 pages; at 09:00 page 2 comes whole and empty. Nothing is removed,
// the page is named, and the refresh tried again 10 s later reads the list whole.
TEST_F(RefreshSafetyStory, AListBrokenOffOnPage2Of40RemovesNothing) {
    startWith(ManyOffers(20000));
    f.market.setFault(
        R"({"path":"/offer/manage.htm","query_contains":"begin_page=2","list_rows":0,"times":1})");
    startBackgroundWork();

    ASSERT_TRUE(f.driveTo(LocalTime(2026, 12, 16, 9, 0, 5)));
    EXPECT_EQ(storedCount(), 20000u);
    EXPECT_EQ(noticesSaying(ShortPageMessage(2, 40, 0)), 1)
        << testing::PrintToString(f.ui.messenger.notices());
    EXPECT_EQ(noticesSaying(std::string("seller01：") + kDownloadIncompleteMessage), 1);
    EXPECT_TRUE(refreshedLines("2026-12-16").empty());

    ASSERT_TRUE(f.driveTo(LocalTime(2026, 12, 16, 9, 1, 0)));
    EXPECT_EQ(refreshedLines("2026-12-16"), std::vector<std::string>{"09:00:10 新增 0 条，下架 0 条"});
    EXPECT_EQ(storedCount(), 20000u);
}

// Of 2,000 offers the seller withdraws 60 (more than 50 at once): kept and told on day 1. On day 2
// one of them is listed again and 3 more are gone: the 59 still missing and the 3 go (few enough).
TEST_F(RefreshSafetyStory, ManyWithdrawalsWaitForTheNextDaysRefreshToAgree) {
    const test::FakeAccount all = ManyOffers(2000);
    startWith(all);
    test::FakeAccount day1 = all;
    day1.offers.erase(day1.offers.begin() + 100, day1.offers.begin() + 160);
    f.market.replaceOffers(day1);
    startBackgroundWork();

    ASSERT_TRUE(f.driveTo(LocalTime(2026, 12, 16, 9, 1, 0)));
    const std::string held = RefreshCountsText(0, 0, 60);
    EXPECT_EQ(refreshedLines("2026-12-16"), std::vector<std::string>{"09:00:00 " + held});
    EXPECT_EQ(storedCount(), 2000u);
    EXPECT_EQ(noticesSaying(HeldWithdrawalMessage("seller01", 60, true)), 1);
    EXPECT_EQ(noticesSaying("每日自动更新商品信息：" + held), 1);

    test::FakeAccount day2 = all;
    day2.offers.erase(day2.offers.begin() + 101, day2.offers.begin() + 160); // 100000+100 is back
    day2.offers.erase(day2.offers.begin() + 1000, day2.offers.begin() + 1003);
    f.market.replaceOffers(day2);
    ASSERT_TRUE(f.driveTo(LocalTime(2026, 12, 17, 9, 1, 0)));
    EXPECT_EQ(refreshedLines("2026-12-17"), std::vector<std::string>{"09:00:00 新增 0 条，下架 62 条"});
    std::vector<std::string> stored;
    for (const OfferRecord& offer : OfferTable(f.db.store()).accountOffers("seller01")) {
        stored.push_back(offer.gid);
    }
    std::vector<std::string> listed;
    for (const test::FakeOffer& offer : day2.offers) {
        listed.push_back(offer.id);
    }
    std::sort(stored.begin(), stored.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(stored, listed);
}

// seller01's three offers planned evenly over window, as "完成" plans them; seller02 downloaded.
class PlannedRefreshStory : public RefreshSafetyStory {
protected:
    void plannedOver(const std::string& window, int refreshMinuteOfDay) {
        f.storeUser("seller01", "p&ss#1");
        f.storeUser("seller02", "另一个密码");
        SaveDailyRefreshSetting(f.db.store(), {.on = true, .minuteOfDay = refreshMinuteOfDay});
        VemtoCore& core = f.makeCore();
        ASSERT_EQ(core.loadAtStartup(), VemtoCore::StartupOutcome::Ready);
        for (const char* seller : {"seller01", "seller02"}) {
            ASSERT_TRUE(core.startDownload(seller, f.ui));
            core.waitForDownload({});
        }
        core.saveTimeWindowText(window);
        ScheduleRequest evenly;
        evenly.windowText = window;
        evenly.mode = PlanMode::Even;
        ASSERT_EQ(
            core.plan(evenly, {{"1001", "seller01"}, {"1002", "seller01"}, {"1003", "seller01"}}).size(), 3u);
    }
    // seller01 publishes 1004 and 1005 and keeps the others.
    void publishTwo() {
        test::FakeAccount changed{"seller01", "p&ss#1", {}, {}};
        changed.offers = {{"1001", "不锈钢保温杯", "杯子"},
                          {"1002", "玻璃杯", "杯子"},
                          {"1003", "紫砂茶壶", "茶壶"},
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
};

// The store fails between the offers and their plan (here the plan's write is refused): the
// refresh stores neither, and its later try, finding the offers new again, stores both.
TEST_F(PlannedRefreshStory, NewOffersAreNeverStoredWithoutTheirPlan) {
    plannedOver("06:00:00---10:00:00|", 9 * 60);
    startBackgroundWork();
    publishTwo();
    f.db.store().execute("CREATE TRIGGER plan_refused BEFORE UPDATE OF GSENDTIME ON tbl_goods "
                         "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    ASSERT_TRUE(f.driveTo(LocalTime(2026, 12, 16, 9, 0, 5)));
    EXPECT_EQ(plannedTimes().size(), 3u) << "nothing of the refresh stored";
    EXPECT_EQ(refreshedLines("2026-12-16"), std::vector<std::string>{"09:00:00 新增 0 条，下架 0 条"})
        << "seller02 alone: it has no plan to store";

    f.db.store().execute("DROP TRIGGER plan_refused");
    ASSERT_TRUE(f.driveTo(LocalTime(2026, 12, 16, 9, 1, 0)));
    EXPECT_EQ(plannedTimes(), (std::map<std::string, std::string>{{"1001", "06:00:00"},
                                                                  {"1002", "08:00:00"},
                                                                  {"1003", "10:00:00"},
                                                                  {"1004", "07:00:00"},
                                                                  {"1005", "09:00:00"}}));
    EXPECT_EQ(refreshedLines("2026-12-16"),
              (std::vector<std::string>{"09:00:00 新增 0 条，下架 0 条", "09:00:10 新增 2 条，下架 0 条"}));
}

// Every second of the window is taken: the new offers share the mode's moments inside it, and
// none is planned past its end.
TEST_F(PlannedRefreshStory, AFullWindowPlansNewOffersInsideIt) {
    plannedOver("08:30:00---08:30:02|", 9 * 60);
    ASSERT_EQ(plannedTimes(), (std::map<std::string, std::string>{
                                  {"1001", "08:30:00"}, {"1002", "08:30:01"}, {"1003", "08:30:02"}}));
    publishTwo();
    startBackgroundWork();
    ASSERT_TRUE(f.driveTo(LocalTime(2026, 12, 16, 9, 1, 0)));
    const std::map<std::string, std::string> times = plannedTimes();
    ASSERT_EQ(times.size(), 5u);
    for (const auto& [gid, time] : times) {
        EXPECT_TRUE(time >= "08:30:00" && time <= "08:30:02") << gid << " at " << time;
    }
}

// seller02's sign-in is refused by the day's run at 08:00: it rests for the day, and the 09:00
// refresh does not sign it in again. One sign-in is one request to the marketplace.
TEST_F(PlannedRefreshStory, ARestingAccountIsNotSignedInByTheRefresh) {
    plannedOver("08:00:00---20:00:00|", 9 * 60);
    f.db.store().execute("UPDATE tbl_goods SET GSENDTIME = '12:00:00' WHERE UNAME = 'seller02'");
    f.core->shutDown(f.core->options());
    VemtoCore& core = f.makeCore();
    ASSERT_EQ(core.loadAtStartup(), VemtoCore::StartupOutcome::Ready);
    const int seller01Before = f.market.signInCount("seller01");
    const int seller02Before = f.market.signInCount("seller02");
    f.market.setFault(
        R"({"path":"/member/signin.htm","query_contains":"LoginId=seller02","rejection":true})");
    startBackgroundWork();
    ASSERT_TRUE(f.driveTo(LocalTime(2026, 12, 16, 9, 1, 0)));

    EXPECT_EQ(f.market.signInCount("seller02") - seller02Before, 1)
        << "refused once, then rested " << testing::PrintToString(f.ui.messenger.notices());
    EXPECT_EQ(f.market.signInCount("seller01") - seller01Before, 2) << "the run's and the refresh's";
    EXPECT_EQ(refreshedLines("2026-12-16"), std::vector<std::string>{"09:00:00 新增 0 条，下架 0 条"});
}

// The computer is switched on at 08:00, after the 07:30 refresh time: the day's refresh is done
// at the start, once; a restart that day does not refresh again, and the next day's comes at 07:30.
TEST_F(PlannedRefreshStory, AStartAfterTheRefreshTimeRefreshesOnceThatDay) {
    plannedOver("06:00:00---10:00:00|", 7 * 60 + 30);
    publishTwo();
    startBackgroundWork();
    ASSERT_TRUE(f.driveTo(LocalTime(2026, 12, 16, 8, 1, 0)));
    EXPECT_EQ(refreshedLines("2026-12-16"),
              (std::vector<std::string>{"08:00:00 新增 2 条，下架 0 条", "08:00:00 新增 0 条，下架 0 条"}));
    EXPECT_EQ(plannedTimes().size(), 5u);

    f.core->shutDown(f.core->options());
    VemtoCore& core = f.makeCore();
    ASSERT_EQ(core.loadAtStartup(), VemtoCore::StartupOutcome::Ready);
    startBackgroundWork();
    ASSERT_TRUE(f.driveTo(LocalTime(2026, 12, 17, 7, 31, 0)));
    EXPECT_EQ(refreshedLines("2026-12-16").size(), 2u) << "not again on the same day";
    EXPECT_EQ(refreshedLines("2026-12-17").size(), 2u);
    EXPECT_EQ(refreshedLines("2026-12-17").front().substr(0, 8), "07:30:00");
}

} // namespace
} // namespace vemto
