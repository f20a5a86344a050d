#include "RunFixture.h"
#include "model/AttemptText.h"
#include "run/SettleInterruptedSends.h"
#include "run/SkipPassedOffers.h"
#include "store/RepostJournal.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

namespace vemto {
namespace {

using namespace std::chrono_literals;
using test::LocalTime;

class RepostRunTest : public testing::Test {
protected:
    // Starts a run the way the window does: on a thread of its own, since starting the
    // workers pauses 2 s per account.
    void startRun() {
        const std::size_t locksBefore = f.events.count("lock on");
        starters.emplace_back([this] { f.run->StartRun(); });
        // The run has begun once it has locked the controls.
        for (int i = 0; i < 5000 && f.events.count("lock on") == locksBefore; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool runEnded() { return !f.run->isRunning() && f.run->liveCount() == 0; }

    test::RunFixture f;
    std::vector<std::jthread> starters;
};

TEST_F(RepostRunTest, RepostsEachOfferAtItsPlannedSecondInOrder) {
    f.plan("1003", "10:00:05");
    f.plan("1001", "09:00:00");
    f.plan("1002", "10:00:00");
    startRun();
    ASSERT_TRUE(f.driveUntil([&] { return f.market.reposts().size() == 3 && runEnded(); }));

    EXPECT_EQ(f.events.repostTimes(),
              (std::vector<std::string>{"1001@09:00:00", "1002@10:00:00", "1003@10:00:05"}));
    const auto reposts = f.market.reposts();
    for (const auto& repost : reposts) {
        EXPECT_EQ(repost.account, "seller01");
    }
    EXPECT_EQ(reposts[0].form, "direct");
    EXPECT_EQ(reposts[1].form, "fixed_price");
    for (const char* gid : {"1001", "1002", "1003"}) {
        EXPECT_EQ(f.storedMark(gid), 1) << gid;
        EXPECT_TRUE(f.memoryMark(gid)) << gid;
        EXPECT_EQ(f.events.count(std::string("reposted ") + gid), 1u);
    }
    EXPECT_EQ(f.events.lines().front(), "lock on");
    EXPECT_EQ(f.events.lines().back(), "lock off");
    EXPECT_EQ(f.power.requests, 0);
    EXPECT_TRUE(f.messenger.messages().empty());
}

TEST_F(RepostRunTest, CatchesUpPassedTimesInOrderAtThePaceOfEachAccountAndSkipsReposted) {
    f.plan("1001", "07:00:00");
    f.plan("1002", "07:45:00", 1); // already reposted today
    f.plan("1003", "07:30:00");
    f.db.store().execute("UPDATE tbl_goods SET GSENDTIME = '' WHERE GID = 1004"); // reads as 00:00:00
    f.plan("2001", "06:00:00");
    f.plan("2002", "06:30:00");
    startRun();
    ASSERT_TRUE(f.driveUntil([&] { return runEnded(); }));

    // seller01 signed in at 08:00:00, seller02 two seconds later; one pause after the sign-in and
    // one after reading the rows; then one offer every 3 s for each account, side by side.
    EXPECT_EQ(f.events.repostTimes(),
              (std::vector<std::string>{"1004@08:00:02", "2001@08:00:04", "1001@08:00:05", "2002@08:00:07",
                                        "1003@08:00:08"}));
    EXPECT_EQ(f.repostedIds(), (std::vector<std::string>{"1004", "2001", "1001", "2002", "1003"}));
}

// An offer whose time comes during a catch-up keeps its second; the catch-up goes on after it at
// the pace. A pace of 0 sends the passed offers back to back.
// The pace runs between the late sends; an on-time offer keeps its second between them.
TEST_F(RepostRunTest, AnOfferDueDuringTheCatchUpKeepsItsSecond) {
    f.plan("1001", "07:00:00");
    f.plan("1002", "07:10:00");
    f.plan("1003", "07:20:00");
    f.plan("1004", "08:00:06");
    f.run->setCatchUpRules({std::chrono::seconds(5), {}});
    startRun();
    ASSERT_TRUE(f.driveUntil([&] { return runEnded(); }));
    EXPECT_EQ(f.events.repostTimes(),
              (std::vector<std::string>{"1001@08:00:02", "1004@08:00:06", "1002@08:00:07", "1003@08:00:12"}));
    EXPECT_EQ(f.history()[1], "08:00:06 seller01 1004 保温杯1004 08:00:06 reposted 0 ");
    EXPECT_EQ(f.history()[2], "08:00:07 seller01 1002 保温杯1002  一口价 07:10:00 reposted 3007 caught up");
}

// Without a pace the passed offers go back to back, still a second apart: never a burst.
TEST_F(RepostRunTest, WithoutAPaceThePassedOffersGoBackToBackASecondApart) {
    f.plan("1001", "07:00:00");
    f.plan("1003", "07:20:00");
    f.run->setCatchUpRules({std::chrono::seconds(0), {}});
    startRun();
    ASSERT_TRUE(f.driveUntil([&] { return runEnded(); }));
    EXPECT_EQ(f.events.repostTimes(), (std::vector<std::string>{"1001@08:00:02", "1003@08:00:03"}));
}

// The pace is never quickened: what it cannot take before the day ends is recorded once as not
// sent, and told in one notice.
TEST_F(RepostRunTest, WhatThePaceCannotTakeBeforeTheDayEndsIsRecordedAsNotSent) {
    for (const char* gid : {"1001", "1002", "1003", "1004"}) {
        f.plan(gid, "07:00:00");
    }
    f.clock.advanceTo(LocalTime(2026, 12, 16, 23, 50, 0));
    f.run->setCatchUpRules({std::chrono::seconds(600), {}});
    startRun();
    ASSERT_TRUE(f.driveUntil([&] { return runEnded(); }));
    EXPECT_EQ(f.events.repostTimes(), (std::vector<std::string>{"1001@23:50:02"}));
    std::size_t notSent = 0;
    for (const std::string& row : f.history()) {
        notSent += row.find("skipped") != std::string::npos && row.ends_with(" day ended");
    }
    EXPECT_EQ(notSent, 3u);
    EXPECT_EQ(f.messenger.notices(), (std::vector<std::string>{DayEndedNotice("seller01", 3)}));
}

// "今天跳过": the offers whose time had passed when it was chosen wait for the next day, each
// recorded once as skipped; an offer planned later that day (a refresh's, at a passed time) is
// caught up, and an offer reposted already gets no row at all.
TEST_F(RepostRunTest, SkippedPassedTimesWaitForTheNextDay) {
    f.plan("1001", "07:00:00");
    f.plan("1002", "07:50:00", 1); // reposted already
    f.plan("1003", "08:00:03");
    EXPECT_EQ(SkipPassedOffers(f.book, f.db.store(), "2026-12-16 08:00:00"), 1u);
    f.plan("1004", "07:30:00"); // planned after the choice
    f.run->setCatchUpRules({std::chrono::seconds(3), {}});
    startRun();
    ASSERT_TRUE(f.driveUntil([&] { return runEnded(); }));
    EXPECT_EQ(f.repostedIds(), (std::vector<std::string>{"1004", "1003"}));
    EXPECT_EQ(f.history(), (std::vector<std::string>{
                               "08:00:00 seller01 1001 保温杯1001 07:00:00 skipped 3600 skipped today",
                               "08:00:02 seller01 1004 保温杯1004 07:30:00 reposted 1802 caught up",
                               "08:00:03 seller01 1003 保温杯1003 08:00:03 reposted 0 ",
                           }));
    EXPECT_FALSE(f.memoryMark("1001"));

    // A second run that day (a restart, 停止 and 执行) writes nothing again.
    startRun();
    ASSERT_TRUE(f.driveUntil([&] { return runEnded(); }));
    EXPECT_EQ(f.history().size(), 3u);

    // The next day's run sends it at its time (the marks of the day before cleared).
    f.market.clearReposts();
    f.clock.advanceTo(LocalTime(2026, 12, 17, 6, 0, 0));
    f.plan("1002", "07:50:00");
    f.plan("1003", "08:00:03");
    f.plan("1004", "07:30:00");
    startRun();
    ASSERT_TRUE(f.driveUntil([&] { return f.market.reposts().size() == 4 && runEnded(); }));
    EXPECT_EQ(f.repostedIds(), (std::vector<std::string>{"1001", "1004", "1002", "1003"}));
}

// A running run follows the offer book: a refresh that withdraws an offer keeps it from being
// sent; an offer planned meanwhile joins the day without a new run.
TEST_F(RepostRunTest, ARunningRunFollowsTheOfferBook) {
    f.plan("1001", "09:00:00");
    f.plan("1002", "09:00:05");
    startRun();
    ASSERT_TRUE(DriveClockTo(f.clock, LocalTime(2026, 12, 16, 8, 30, 0), [&] { return f.run->liveCount(); }));
    std::vector<OfferRecord> listed = f.book.account("seller01")->offers;
    std::erase_if(listed, [](const OfferRecord& offer) { return offer.gid == "1001"; });
    ASSERT_TRUE(f.book.replaceOffers("seller01", listed));
    f.book.applyPlan({{"1003", "seller01", "08:45:00"}}, false);
    // The change wakes the worker: it waits for the new offer's second now, without the clock moving.
    for (int i = 0; i < 5000 && f.clock.earliestDeadline() != LocalTime(2026, 12, 16, 8, 45, 0); ++i) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(f.clock.earliestDeadline(), LocalTime(2026, 12, 16, 8, 45, 0));
    ASSERT_TRUE(f.driveUntil([&] { return runEnded(); }));
    EXPECT_EQ(f.events.repostTimes(), (std::vector<std::string>{"1003@08:45:00", "1002@09:00:05"}));
}

// A request that went out just before the program ended, with its outcome never stored, counts as
// reposted on the next start: recorded once, never sent again that day; a request in the journal
// of a run going on is not sent by another run either.
TEST_F(RepostRunTest, ASendWhoseOutcomeWasNeverStoredIsNotSentAgain) {
    f.plan("1001", "07:00:00");
    f.plan("1002", "09:00:00");
    RepostJournal(f.db.store()).begin("seller01", "1001", "2026-12-16");
    EXPECT_EQ(SettleInterruptedSends(f.book, f.db.store(), f.clock.now()), 1u); // as a program starts
    startRun();
    ASSERT_TRUE(f.driveUntil([&] { return runEnded(); }));
    EXPECT_EQ(f.events.repostTimes(), (std::vector<std::string>{"1002@09:00:00"}));
    EXPECT_EQ(f.history().front(), "08:00:00 seller01 1001 保温杯1001 07:00:00 reposted 0 interrupted");
    EXPECT_EQ(f.storedMark("1001"), 1);
    EXPECT_TRUE(RepostJournal(f.db.store()).unsettled("seller01", "2026-12-16").empty());
}

// A store that takes no writes (a full disk) holds the account's sends, told once, and they go on
// once it takes them again: nothing is sent that could not be recorded.
TEST_F(RepostRunTest, AStoreThatTakesNoWritesHoldsTheSendsUntilItDoes) {
    f.plan("1001", "09:00:00");
    startRun();
    ASSERT_TRUE(DriveClockTo(f.clock, LocalTime(2026, 12, 16, 8, 59, 0), [&] { return f.run->liveCount(); }));
    f.db.store().execute("PRAGMA query_only = 1");
    ASSERT_TRUE(DriveClockTo(f.clock, LocalTime(2026, 12, 16, 9, 3, 30), [&] { return f.run->liveCount(); }));
    EXPECT_TRUE(f.market.reposts().empty());
    ASSERT_EQ(f.messenger.notices().size(), 1u);
    EXPECT_TRUE(f.messenger.notices().front().starts_with("无法写入数据库"));
    f.db.store().execute("PRAGMA query_only = 0");
    ASSERT_TRUE(f.driveUntil([&] { return runEnded(); }));
    EXPECT_EQ(f.events.repostTimes(), (std::vector<std::string>{"1001@09:04:00"}));
    EXPECT_EQ(f.storedMark("1001"), 1);
}

TEST_F(RepostRunTest, TwoAccountsStartTwoSecondsApartEachWithItsOwnSession) {
    f.plan("1001", "09:00:00");
    f.plan("2001", "09:00:00");
    startRun();
    ASSERT_TRUE(f.driveUntil([&] { return f.market.reposts().size() == 2 && runEnded(); }));

    const auto signIns = f.events.signInTimes();
    EXPECT_EQ(signIns.at("seller01"), LocalTime(2026, 12, 16, 8, 0, 0));
    EXPECT_EQ(signIns.at("seller02"), LocalTime(2026, 12, 16, 8, 0, 2));
    for (const auto& repost : f.market.reposts()) {
        EXPECT_EQ(repost.account, repost.offerId == "1001" ? "seller01" : "seller02") << repost.offerId;
    }
}

TEST_F(RepostRunTest, StopEndsEveryWaitAtOnceAndNothingFollows) {
    f.run->setShutdownAfterRun(true);
    f.plan("1001", "15:00:00");
    f.plan("2001", "16:00:00");
    startRun();
    ASSERT_TRUE(f.driveUntil([&] {
        return f.clock.waiterCount() == 2 && !f.events.signInTimes().empty() &&
               f.clock.earliestDeadline() == LocalTime(2026, 12, 16, 15, 0, 0);
    }));

    f.run->StopRun();
    starters.clear();
    f.run.reset(); // joins every worker: they have ended
    f.clock.advanceTo(LocalTime(2026, 12, 16, 17, 0, 0));
    EXPECT_TRUE(f.market.reposts().empty());
    EXPECT_EQ(f.power.requests, 0);
    EXPECT_EQ(f.events.lines().back(), "lock off");
}

TEST_F(RepostRunTest, ARunStoppedByItsCallerEndsAsStoppedAndTheNextRunEndsNormally) {
    f.run->setShutdownAfterRun(true);
    f.plan("1001", "15:00:00");
    std::stop_source caller;
    starters.emplace_back([&] { f.run->StartRun(caller.get_token()); });
    // seller01's worker waits for 15:00 while the starter pauses before seller02.
    ASSERT_TRUE(f.driveUntil([&] { return f.clock.waiterCount() == 2 && f.run->liveCount() == 2; }));

    caller.request_stop(); // as the window does when a start is asked for again meanwhile
    starters.clear();
    EXPECT_FALSE(f.run->isRunning());
    EXPECT_EQ(f.run->liveCount(), 0);
    EXPECT_EQ(f.events.lines().back(), "lock off");
    EXPECT_EQ(f.power.requests, 0);

    f.plan("2001", "16:00:00");
    startRun();
    ASSERT_TRUE(f.driveUntil([&] { return runEnded(); }));
    EXPECT_EQ(f.repostedIds(), (std::vector<std::string>{"1001", "2001"}));
    EXPECT_EQ(f.power.requests, 1);
}

TEST_F(RepostRunTest, AFailedOfferIsTriedAgainLaterThatDayWithoutABoxThenLeftUnmarked) {
    f.market.setFault(R"({"path":"/offer/deal_my_offer.htm","query_contains":"offerId=1001","status":500})");
    f.plan("1001", "09:00:00");
    f.plan("1003", "09:00:10");
    startRun();
    ASSERT_TRUE(f.driveUntil([&] { return runEnded(); }));

    EXPECT_TRUE(f.messenger.messages().empty()) << "nothing waits for a click";
    const std::string kFailed = "「保温杯1001」（seller01）重发失败：平台返回错误（HTTP 500），已重试6次";
    EXPECT_EQ(f.messenger.notices(),
              (std::vector<std::string>{kFailed + "，09:05 再试", kFailed + "，09:20 再试",
                                        kFailed + "，10:20 再试", kFailed + "，今天不再重试"}));
    EXPECT_EQ(f.storedMark("1001"), 0);
    EXPECT_FALSE(f.memoryMark("1001"));
    EXPECT_EQ(f.events.count("reposted 1001"), 0u);
    // The worker went on with its next offer at its planned time.
    EXPECT_EQ(f.events.repostTimes(), (std::vector<std::string>{"1003@09:00:10"}));
}

// Every outcome leaves a row: the history and the marketplace's own record agree.
TEST_F(RepostRunTest, TheHistoryRecordsEveryOutcomeAsTheMarketplaceSawIt) {
    f.market.setFault(R"({"path":"/offer/deal_my_offer.htm","query_contains":"offerId=1001","status":500})");
    f.plan("1001", "09:00:00");
    f.plan("1002", "07:45:00", 1); // reposted already today
    f.plan("1003", "07:30:00");    // passed when the run starts at 08:00
    f.plan("2001", "09:00:00");
    startRun();
    ASSERT_TRUE(f.driveUntil([&] { return runEnded(); }));

    EXPECT_EQ(f.history(), (std::vector<std::string>{
                               // 1002, reposted already when the run began, gets no row.
                               "08:00:02 seller01 1003 保温杯1003 07:30:00 reposted 1802 caught up",
                               "09:00:00 seller02 2001 茶壶2001 09:00:00 reposted 0 ",
                               "09:00:05 seller01 1001 保温杯1001 09:00:00 failed 5 HTTP 500",
                               "09:05:10 seller01 1001 保温杯1001 09:00:00 failed 310 HTTP 500",
                               "09:20:15 seller01 1001 保温杯1001 09:00:00 failed 1215 HTTP 500",
                               "10:20:20 seller01 1001 保温杯1001 09:00:00 failed 4820 HTTP 500",
                               // No answer since it first failed: tried again a second after the
                               // marketplace answers a probe, then given up, since it answers, only
                               // not for it.
                               "10:25:26 seller01 1001 保温杯1001 09:00:00 failed 5126 HTTP 500",
                           }));
    std::vector<std::string> reposted;
    for (const auto& repost : f.market.reposts()) {
        reposted.push_back(repost.account + " " + repost.offerId);
    }
    EXPECT_EQ(reposted, (std::vector<std::string>{"seller01 1003", "seller02 2001"}));
}

TEST_F(RepostRunTest, AnOfferThatFailsAtItsTimeIsRepostedAtALaterTry) {
    // Six failed attempts (five pauses from 09:00:00), then the marketplace takes it.
    f.market.setFault(
        R"({"path":"/offer/deal_my_offer.htm","query_contains":"offerId=1001","status":503,"times":6})");
    f.plan("1001", "09:00:00");
    startRun();
    ASSERT_TRUE(f.driveUntil([&] { return runEnded(); }));
    EXPECT_EQ(f.events.repostTimes(), (std::vector<std::string>{"1001@09:05:05"}));
    EXPECT_EQ(f.storedMark("1001"), 1);
}

TEST_F(RepostRunTest, AnswersCountByWhatTheySay) {
    SessionOptions quick;
    quick.connectBackoff = 10ms;
    quick.receiveTimeout = 1s;
    f.client.setSessionOptions(quick);
    // One fault for each offer's repost address (both address forms hold "=GID&").
    const std::vector<std::pair<std::string, std::string>> faults = {
        {"1001", R"("status":500,"times":1)"},     // an error: tried again a second later
        {"1002", R"("rejection":true,"times":1)"}, // the session has expired: renewed, asked again at once
        {"1003", R"("redirect_loop":true)"},       // answered, only ever with redirects
        {"1004", R"("delay_ms":2500,"times":2)"},  // no answer twice, then one
        {"2001", R"("status":404,"times":1)"},
    };
    int second = 0;
    for (const auto& [gid, fault] : faults) {
        f.market.setFault(R"({"path":"/offer/deal_my_offer.htm","query_contains":"=)" + gid + R"(&",)" +
                          fault + "}");
        f.plan(gid, "09:00:0" + std::to_string(second++));
    }
    startRun();
    ASSERT_TRUE(f.driveUntil([&] { return runEnded(); }));

    std::vector<std::string> times = f.events.repostTimes();
    std::sort(times.begin(), times.end());
    // Each send of seller01 a second after the one before ended, at the earliest.
    EXPECT_EQ(times, (std::vector<std::string>{"1001@09:00:01", "1002@09:00:02", "1003@09:00:03",
                                               "1004@09:00:06", "2001@09:00:05"}));
    for (const auto& [gid, fault] : faults) {
        EXPECT_EQ(f.storedMark(gid), 1) << gid;
        EXPECT_TRUE(f.memoryMark(gid)) << gid;
    }
    EXPECT_TRUE(f.messenger.messages().empty());
    EXPECT_TRUE(f.messenger.notices().empty());
}

// A refused sign-in is told once and rests the account for the day: "执行" again signs it in no
// more, until the account has another password.
TEST_F(RepostRunTest, ARefusedAccountRestsForTheDayUntilItsPasswordChanges) {
    f.book.load("seller01", "wrong", f.messenger);
    f.plan("1001", "15:00:00");
    const auto refusals = [&] {
        const auto notices = f.messenger.notices();
        return std::count_if(notices.begin(), notices.end(), [](const std::string& notice) {
            return notice.starts_with("登录被拒绝：seller01");
        });
    };
    const auto refusedRecords = [&] {
        const auto lines = f.history();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.ends_with("failed 0 sign-in refused");
        });
    };
    startRun();
    ASSERT_TRUE(f.driveUntil([&] { return runEnded(); }));
    EXPECT_EQ(refusals(), 1);
    EXPECT_EQ(refusedRecords(), 1);

    f.clock.advanceTo(LocalTime(2026, 12, 16, 9, 0, 0));
    startRun();
    ASSERT_TRUE(f.driveUntil([&] { return runEnded(); }));
    EXPECT_EQ(f.events.signInTimes().at("seller01"), LocalTime(2026, 12, 16, 8, 0, 0))
        << "not signed in again";
    EXPECT_EQ(f.events.signInTimes().at("seller02"), LocalTime(2026, 12, 16, 9, 0, 2));
    EXPECT_EQ(refusals(), 1);
    EXPECT_EQ(refusedRecords(), 1);

    f.book.load("seller01", "p&ss#1", f.messenger); // the user gave it its new password
    f.clock.advanceTo(LocalTime(2026, 12, 16, 10, 0, 0));
    startRun();
    ASSERT_TRUE(f.driveUntil([&] { return runEnded(); }));
    EXPECT_EQ(f.events.repostTimes(), (std::vector<std::string>{"1001@15:00:00"}));
    EXPECT_TRUE(f.messenger.messages().empty());
}

struct EndCase {
    const char* name;
    bool passwordsRight;
};

class RunEndTest : public RepostRunTest, public testing::WithParamInterface<EndCase> {};

TEST_P(RunEndTest, PowersOffOnceAfterANormalEnd) {
    if (!GetParam().passwordsRight) {
        for (const std::string& name : f.book.accountNames()) {
            f.book.load(name, "wrong", f.messenger);
        }
    }
    f.run->setShutdownAfterRun(true);
    f.plan("1001", "09:00:00");
    startRun();
    // The last worker powers off just after the run has ended.
    ASSERT_TRUE(f.driveUntil([&] { return runEnded() && f.power.requests > 0; }));
    starters.clear();
    EXPECT_EQ(f.power.requests, 1);
    EXPECT_EQ(f.events.lines().back(), "lock off");
    EXPECT_EQ(f.events.count("lock off"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Runs, RunEndTest,
                         testing::Values(EndCase{"EveryOfferReposted", true},
                                         EndCase{"NoAccountSignsIn", false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(RepostRunTest, OverlappingRunsRepostOnceAndEndOnceWhenTheLastWorkerEnds) {
    f.run->setShutdownAfterRun(true);
    f.plan("1001", "09:00:00");
    startRun();
    // The first run: seller01's worker waits for 09:00, seller02's has nothing planned and ended.
    ASSERT_TRUE(f.driveUntil([&] { return f.clock.waiterCount() == 1 && f.run->liveCount() == 1; }));
    startRun(); // as the daily reset does while the workers of the day before still wait
    ASSERT_TRUE(f.driveUntil([&] { return f.clock.waiterCount() == 2 && f.run->liveCount() == 2; }));
    EXPECT_TRUE(f.market.reposts().empty());

    ASSERT_TRUE(f.driveUntil([&] { return runEnded(); }));
    // The newer run has taken the day over: the offer is reposted once.
    EXPECT_EQ(f.repostedIds(), (std::vector<std::string>{"1001"}));
    EXPECT_EQ(f.power.requests, 1);
    EXPECT_EQ(f.events.count("lock off"), 1u);
}

} // namespace
} // namespace vemto
