// An unattended Vemto on the test's clock against the marketplace simulator at the edges of its
// days: the last second of a day, a stored date in the future, an outage of hours, a refused
// sign-in at noon and a second program asking for a repost. By the simulator's own record, every
// planned offer is reposted exactly once a day, and nothing the day could still send is lost.
#include "AppFixture.h"
#include "store/OfferBook.h"
#include "store/OfferTable.h"
#include "support/QuietBookEvents.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace vemto {
namespace {

using test::LocalTime;

struct PlannedOffer {
    std::string gid;
    std::string user;
    std::string time;
};

class DayEdgeStoryTest : public testing::Test {
protected:
    void plan(const std::vector<PlannedOffer>& offers) {
        f.storeUser("seller01", "p&ss#1");
        f.storeUser("seller02", "另一个密码");
        for (const PlannedOffer& offer : offers) {
            f.db.addOffer(offer.gid, "offer " + offer.gid, "杯子", offer.user, offer.time);
            gids_.push_back(offer.gid);
        }
    }
    void start() {
        VemtoCore& core = f.makeCore();
        ASSERT_TRUE(core.claimDailyWork());
        ASSERT_EQ(core.loadAtStartup(), VemtoCore::StartupOutcome::Ready);
        EXPECT_FALSE(core.startBackgroundWork());
    }
    void liveUntil(TimePoint moment) { ASSERT_TRUE(f.driveTo(moment)) << "stuck before the moment"; }
    std::map<std::string, int> taken() const { return f.repostsTaken(); }
    // Each planned offer taken times times.
    std::map<std::string, int> each(int times) const {
        std::map<std::string, int> counts;
        for (const std::string& gid : gids_) {
            counts[gid] = times;
        }
        return counts;
    }
    std::string storedMark(const std::string& gid) {
        return f.db.store().query("SELECT GSENDED FROM tbl_goods WHERE GID = ?", {gid})[0].text("GSENDED");
    }
    std::vector<std::string> noticesWith(const std::string& text) const {
        std::vector<std::string> found;
        for (const std::string& notice : f.ui.messenger.notices()) {
            if (notice.find(text) != std::string::npos) {
                found.push_back(notice);
            }
        }
        return found;
    }

    test::AppFixture f;
    std::vector<std::string> gids_;
};

// A whole-day window gives its last offer 23:59:59, the second of the daily reset; the offer
// before it is answered only after midnight. Each is a repost of its own day, every day.
TEST_F(DayEdgeStoryTest, AWholeDayWindowRepostsItsLastSecondEveryDay) {
    plan({{"1001", "seller01", "12:00:00"},
          {"1002", "seller01", "23:59:57"},
          {"1003", "seller01", "23:59:59"},
          {"2001", "seller02", "23:59:59"}});
    start();
    for (int day = 16; day <= 18; ++day) {
        liveUntil(LocalTime(2026, 12, day, 23, 0, 0));
        // 1002's first three attempts get no useful answer: it is taken at midnight.
        f.market.setFault(
            R"({"path":"/offer/deal_my_offer.htm","query_contains":"offerId=1002","status":503,"times":3})");
        liveUntil(LocalTime(2026, 12, day + 1, 0, 0, 30));
        EXPECT_EQ(taken(), each(day - 15)) << "the day of 2026-12-" << day;
        for (const char* gid : {"1002", "1003", "2001"}) {
            EXPECT_EQ(storedMark(gid), "0") << gid << " is not reposted yet on 2026-12-" << day + 1;
        }
        const auto status = f.core->dayStatus();
        std::size_t reposted = 0;
        for (const auto& account : status.accounts) {
            reposted += account.reposted;
        }
        EXPECT_EQ(reposted, 0u) << "the new day counts no repost of the day before";
    }
    EXPECT_TRUE(f.ui.messenger.messages().empty());
}

// A clock that was ahead once left a later date with every offer marked: today is a new day.
TEST_F(DayEdgeStoryTest, AStoredDateInTheFutureIsANewDay) {
    plan({{"1001", "seller01", "09:00:00"},
          {"1002", "seller01", "07:00:00"},
          {"2001", "seller02", "15:00:00"}});
    f.db.store().execute("UPDATE tbl_goods SET GSENDED = 1");
    f.db.store().execute("INSERT INTO tbl_ltime (ltime) VALUES ('2027-03-01 10:00:00')");
    start();
    liveUntil(LocalTime(2026, 12, 16, 23, 0, 0));
    EXPECT_EQ(taken(), each(1));
    EXPECT_EQ(f.db.store().query("SELECT ltime FROM tbl_ltime")[0].text("ltime").substr(0, 10), "2026-12-16");
}

// The marketplace down from 10:00 to 13:00: every offer due in it is reposted once it answers.
TEST_F(DayEdgeStoryTest, AnOutageOfThreeHoursLosesNothingOfTheDay) {
    plan({{"1001", "seller01", "09:00:00"},
          {"1002", "seller01", "10:00:00"},
          {"1003", "seller01", "11:30:00"},
          {"1004", "seller01", "12:59:00"},
          {"2001", "seller02", "10:30:00"},
          {"2002", "seller02", "12:00:00"},
          {"2003", "seller02", "15:00:00"}});
    start();
    liveUntil(LocalTime(2026, 12, 16, 9, 59, 30));
    f.market.setFault(R"({"path":"*","status":503})");
    liveUntil(LocalTime(2026, 12, 16, 13, 0, 0));
    EXPECT_EQ(taken(), (std::map<std::string, int>{{"1001", 1}}));
    f.market.clearFaults();
    // Within one probe of the marketplace's return, everything due is sent.
    liveUntil(LocalTime(2026, 12, 16, 13, 5, 30));
    std::map<std::string, int> due = each(1);
    due.erase("2003");
    EXPECT_EQ(taken(), due);
    liveUntil(LocalTime(2026, 12, 16, 23, 0, 0));
    EXPECT_EQ(taken(), each(1));
    EXPECT_TRUE(noticesWith("今天不再重试").empty());
}

// At noon the sessions expire and the marketplace refuses seller01's next sign-in: the account
// rests for the day, told once; its waiting offers are recorded once; the next day it works again.
TEST_F(DayEdgeStoryTest, ARefusedSignInAtNoonRestsTheAccountForTheDay) {
    plan({{"1001", "seller01", "09:00:00"},
          {"1002", "seller01", "13:00:00"},
          {"1003", "seller01", "15:30:00"},
          {"1004", "seller01", "19:59:00"},
          {"2001", "seller02", "14:00:00"}});
    start();
    liveUntil(LocalTime(2026, 12, 16, 12, 0, 0));
    f.market.expireSessions();
    // One sign-in is refused; a second would go through.
    f.market.setFault(
        R"({"path":"/member/signin.htm","query_contains":"LoginId=seller01","rejection":true,"times":1})");
    liveUntil(LocalTime(2026, 12, 16, 23, 0, 0));

    EXPECT_EQ(taken(), (std::map<std::string, int>{{"1001", 1}, {"2001", 1}})) << "no second sign-in today";
    const auto refusals = noticesWith("登录被拒绝");
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find("seller01"), std::string::npos);
    EXPECT_TRUE(noticesWith("重发失败").empty());
    std::vector<std::string> recorded;
    for (const HistoryEntry& entry : f.core->history("2026-12-16", std::string("seller01"))) {
        if (entry.outcome == RepostOutcome::Failed) {
            recorded.push_back(entry.gid + " " + entry.detail);
        }
    }
    std::sort(recorded.begin(), recorded.end());
    EXPECT_EQ(recorded, (std::vector<std::string>{"1002 sign-in refused", "1003 sign-in refused",
                                                  "1004 sign-in refused"}));

    liveUntil(LocalTime(2026, 12, 17, 23, 0, 0));
    std::map<std::string, int> twoDays = each(1);
    for (const char* gid : {"1001", "2001"}) {
        twoDays[gid] = 2;
    }
    EXPECT_EQ(taken(), twoDays);
}

// While the run holds the day, another program's repost of 1001 is refused, and a mark that some
// other program stored for 1002 is seen just before the send: one request for each.
TEST_F(DayEdgeStoryTest, ASecondProgramsRepostDuringARunIsSentOnce) {
    plan({{"1001", "seller01", "09:00:00"}, {"1002", "seller01", "10:00:00"}});
    start();
    liveUntil(LocalTime(2026, 12, 16, 8, 30, 0));

    test::RecordingUiPort otherUi;
    VemtoCore other(
        otherUi, Platform{f.clock, f.power, f.autorun, f.clockSetter},
        VemtoCore::Files{f.db.file(), "/opt/vemto/bin/vemto", f.db.dir() / "config" / "secret.key"});
    EXPECT_FALSE(other.claimRepostDay());
    ASSERT_EQ(otherUi.messenger.messages().size(), 1u);
    EXPECT_EQ(otherUi.messenger.messages()[0].text, kRepostDayHeldMessage);

    // A program that takes no lock reposts 1002 itself and marks it.
    test::QuietBookEvents quiet;
    OfferBook otherBook(f.db.store(), quiet);
    ASSERT_TRUE(otherBook.markReposted("seller01", "1002", "2026-12-16"));

    liveUntil(LocalTime(2026, 12, 16, 23, 0, 0));
    EXPECT_EQ(taken(), (std::map<std::string, int>{{"1001", 1}}));
    EXPECT_TRUE(f.core->loadedAccount("seller01")->offers[1].reposted) << "the window shows the other's mark";
    const auto history = f.core->history("2026-12-16");
    EXPECT_TRUE(std::any_of(history.begin(), history.end(), [](const HistoryEntry& entry) {
        return entry.gid == "1002" && entry.outcome == RepostOutcome::Skipped &&
               entry.detail == kElsewhereDetail;
    }));
}

} // namespace
} // namespace vemto
