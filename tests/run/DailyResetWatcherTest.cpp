/*
 * Checks that the watcher clears the reposted marks when the day changes, in the store and in the
 * book's memory, and starts the new day's run after that. The watcher works concurrently with the
 * test and sleeps on a clock that only the test, or the run it starts, moves. So a test starts it,
 * waits for the first pass, then waits until it sleeps on the clock before reading the store or
 * moving the time. Triggers on the last-look table play a database that refuses writes.
 */
#include "run/DailyResetWatcher.h"

#include "store/HistoryTable.h"
#include "store/OfferBook.h"
#include "support/ManualClock.h"
#include "support/RecordingMessenger.h"
#include "support/RecordingRunEvents.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

using namespace std::chrono_literals;

// At 08:30 offer 1 carries a reposted mark and offer 2 none, so the stored marks add up to 1 until
// a reset brings them to 0.
class DailyResetWatcherTest : public testing::Test {
protected:
    DailyResetWatcherTest() {
        db.addOffer("1", "a", "c", "seller", "08:00:00", 1);
        db.addOffer("2", "b", "c", "seller", "09:00:00", 0);
        // Loaded after the rows are stored, so that the book's memory starts with the mark of
        // offer 1 too.
        book.load("seller", "pw", messenger);
    }

    void storeLastLook(const std::string& text) {
        // Call this before the watcher starts. Without it the table is empty, which is a case of
        // its own.
        db.store().execute("INSERT INTO tbl_ltime (ltime) VALUES (?)", {text});
    }
    int storedMarks() {
        return static_cast<int>(db.store().query("SELECT SUM(GSENDED) AS s FROM tbl_goods")[0].integer("s"));
    }
    bool memoryMark() { return book.offer("seller", "1").value().reposted; }
    std::vector<std::string> storedLooks() {
        // Returns all rows, so comparing with a single text also shows that the watcher replaces
        // its last look and does not add a row each time.
        std::vector<std::string> looks;
        for (const auto row : db.store().query("SELECT ltime FROM tbl_ltime")) {
            looks.push_back(row.text("ltime"));
        }
        return looks;
    }

    std::unique_ptr<DailyResetWatcher> makeWatcher(DailyResetWatcher::StartRunFunction startRun) {
        // Each test holds the watcher as a local, so it is destroyed before the fixture's members
        // it was built on.
        return std::make_unique<DailyResetWatcher>(
            DailyResetWatcher::Services{db.store(), book, clock, events, messenger}, std::move(startRun));
    }

    test::TestDatabase db;
    test::ManualClock clock{test::LocalTime(2026, 12, 16, 8, 30, 0)};
    test::RecordingRunEvents events;
    test::RecordingMessenger messenger;
    // Built from db and events, so it must be declared after them: members are constructed in the
    // order of declaration.
    OfferBook book{db.store(), events};
};

TEST_F(DailyResetWatcherTest, EmptyLastLookIsFilledAndNothingIsCleared) {
    auto watcher = makeWatcher([](std::stop_token) {});
    watcher->start();
    watcher->waitForFirstPass();
    // Once the watcher sleeps on the clock its pass is finished; read earlier, the stored look and
    // the deadline could still be those of a pass under way.
    ASSERT_TRUE(clock.waitForWaiters(1));
    EXPECT_EQ(storedLooks(), (std::vector<std::string>{"2026-12-16 08:30:00"}));
    EXPECT_EQ(storedMarks(), 1);
    EXPECT_TRUE(memoryMark());
    EXPECT_EQ(clock.earliestDeadline(), test::LocalTime(2026, 12, 16, 23, 59, 59));
}

TEST_F(DailyResetWatcherTest, LaterDayClearsMarksBeforeTheStartUpGoesOn) {
    storeLastLook("2026-12-15 22:10:00");
    auto watcher = makeWatcher([](std::stop_token) {});
    watcher->start();
    watcher->waitForFirstPass();
    // Whatever the start-up reads after the hand-shake is already cleared.
    EXPECT_EQ(storedMarks(), 0);
    EXPECT_FALSE(memoryMark());
    EXPECT_EQ(events.count("cleared"), 1u);
    ASSERT_TRUE(clock.waitForWaiters(1));
    EXPECT_EQ(storedLooks(), (std::vector<std::string>{"2026-12-16 08:30:00"}));
}

TEST_F(DailyResetWatcherTest, AFutureDayClearsMarksAndTodayIsRemembered) {
    // Stored while the clock was once ahead: today's marks must not wait for that date.
    storeLastLook("2027-03-01 10:00:00");
    auto watcher = makeWatcher([](std::stop_token) {});
    watcher->start();
    watcher->waitForFirstPass();
    EXPECT_EQ(storedMarks(), 0);
    EXPECT_FALSE(memoryMark());
    ASSERT_TRUE(clock.waitForWaiters(1));
    EXPECT_EQ(storedLooks(), (std::vector<std::string>{"2026-12-16 08:30:00"}));
}

TEST_F(DailyResetWatcherTest, SameDayKeepsMarks) {
    storeLastLook("2026-12-16 07:00:00");
    auto watcher = makeWatcher([](std::stop_token) {});
    watcher->start();
    watcher->waitForFirstPass();
    ASSERT_TRUE(clock.waitForWaiters(1));
    EXPECT_EQ(storedMarks(), 1);
    EXPECT_EQ(events.count("cleared"), 0u);
}

TEST_F(DailyResetWatcherTest, ClearsAndStartsRunAtDayEndAndKeepsTheNewRunsMarksAfterMidnight) {
    storeLastLook("2026-12-16 07:00:00");
    // Atomic because the watcher calls the function from outside the test's thread, and declared
    // before the watcher so that it outlives it.
    std::atomic<int> runs{0};
    auto watcher = makeWatcher([&](std::stop_token) {
        ++runs;
        EXPECT_EQ(storedMarks(), 0) << "the new run reads cleared rows";
        clock.advanceBy(2s); // starting the workers takes 2 s per account
        // An offer planned at 00:00:00 is reposted by the new day's run meanwhile.
        book.markReposted("seller", "1");
    });
    watcher->start();
    watcher->waitForFirstPass();

    clock.advanceToNextDeadline(); // 23:59:59
    // The look after midnight finds the date the reset wrote: the same day, so the new run's
    // mark stays; the watcher then waits for the next day's end.
    ASSERT_TRUE(clock.waitForWaiters(1));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(events.count("cleared"), 1u);
    EXPECT_EQ(storedMarks(), 1);
    EXPECT_TRUE(memoryMark());
    EXPECT_EQ(clock.earliestDeadline(), test::LocalTime(2026, 12, 17, 23, 59, 59));
    // The reset came at 23:59:59 and the run moved the clock by 2 s, so the look after it is
    // stored as 00:00:01 of the next day.
    EXPECT_EQ(storedLooks(), (std::vector<std::string>{"2026-12-17 00:00:01"}));
}

// A look or a reset that the database refuses (another program holds it locked) is tried again
// until it is done, and the day's run starts only then: it is not lost until the next midnight.
TEST_F(DailyResetWatcherTest, AResetRefusedByTheDatabaseIsTriedAgainUntilItIsDone) {
    storeLastLook("2026-12-16 07:00:00");
    // The trigger aborts updates of the last-look table only; marks can still be read, and the
    // clearing itself is not what is refused.
    const auto refuseWrites = [&](bool on) {
        db.store().execute(on ? "CREATE TRIGGER refuse BEFORE UPDATE ON tbl_ltime "
                                "BEGIN SELECT RAISE(ABORT, 'database is locked'); END"
                              : "DROP TRIGGER refuse");
    };
    std::atomic<int> runs{0};
    // -1 tells a run that did not start from one that started and found 0 marks.
    std::atomic<int> marksAtRun{-1};
    auto watcher = makeWatcher([&](std::stop_token) {
        ++runs;
        marksAtRun = storedMarks();
    });
    watcher->start();
    watcher->waitForFirstPass();
    ASSERT_TRUE(clock.waitForWaiters(1));

    refuseWrites(true);
    clock.advanceToNextDeadline(); // 23:59:59: refused
    ASSERT_TRUE(clock.waitForWaiters(1));
    EXPECT_EQ(clock.earliestDeadline(),
              test::LocalTime(2026, 12, 16, 23, 59, 59) + DailyResetWatcher::kRetryPause);
    clock.advanceToNextDeadline(); // refused again: told once
    ASSERT_TRUE(clock.waitForWaiters(1));
    EXPECT_EQ(runs, 0) << "no run reads the marks of the day that ended";
    // The marks are still there although only the date was refused: clearing them and writing the
    // date take effect together or not at all.
    EXPECT_EQ(storedMarks(), 1);

    refuseWrites(false);
    clock.advanceToNextDeadline();
    ASSERT_TRUE(clock.waitForWaiters(1));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(marksAtRun, 0);
    EXPECT_FALSE(memoryMark());
    // Two refusals, one message.
    EXPECT_EQ(messenger.messages().size(), 1u);
    // Refused at 23:59:59 and once more a pause later, done after the second pause: two pauses of
    // 10 s lead to 00:00:19.
    EXPECT_EQ(storedLooks(), (std::vector<std::string>{"2026-12-17 00:00:19"})); // the look after the reset
    EXPECT_EQ(clock.earliestDeadline(), test::LocalTime(2026, 12, 17, 23, 59, 59));
}

TEST_F(DailyResetWatcherTest, TheFirstLookIsTriedAgainBeforeTheStartUpGoesOn) {
    storeLastLook("2026-12-15 22:10:00");
    db.store().execute("CREATE TRIGGER refuse BEFORE UPDATE ON tbl_ltime BEGIN SELECT RAISE(ABORT, 'database "
                       "is locked'); END");
    auto watcher = makeWatcher([](std::stop_token) {});
    watcher->start();
    // Waiting for the first pass here would block for good: the pass cannot finish until the clock
    // moves, and only this test moves it.
    ASSERT_TRUE(clock.waitForWaiters(1));
    EXPECT_EQ(clock.earliestDeadline(),
              test::LocalTime(2026, 12, 16, 8, 30, 0) + DailyResetWatcher::kRetryPause);
    // Dropped before the clock moves, so that the next try finds the table writable.
    db.store().execute("DROP TRIGGER refuse");
    clock.advanceToNextDeadline();
    watcher->waitForFirstPass();
    EXPECT_EQ(storedMarks(), 0);
    EXPECT_FALSE(memoryMark());
}

TEST_F(DailyResetWatcherTest, TheDailyResetForgetsHistoryOlderThanNinetyDays) {
    storeLastLook("2026-12-16 07:00:00");
    HistoryTable history(db.store());
    // The new day 2026-12-17 less 90 days is 2026-09-18. The first two times lie one second apart
    // on either side of that midnight: the first must go, the second must stay.
    for (const char* time : {"2026-09-17 23:59:59", "2026-09-18 00:00:00", "2026-12-16 08:00:00"}) {
        history.add({time, "seller", "1", "a", "08:00:00", RepostOutcome::Reposted, 0, {}});
    }
    auto watcher = makeWatcher([](std::stop_token) {});
    watcher->start();
    watcher->waitForFirstPass();
    EXPECT_EQ(history.day("2026-09-17").size(), 1u) << "kept until the day ends";

    clock.advanceToNextDeadline(); // 23:59:59: the day of 2026-12-17 begins
    ASSERT_TRUE(clock.waitForWaiters(1));
    EXPECT_TRUE(history.day("2026-09-17").empty());
    EXPECT_EQ(history.day("2026-09-18").size(), 1u);
    EXPECT_EQ(history.day("2026-12-16").size(), 1u);
}

TEST_F(DailyResetWatcherTest, RunWithoutAccountsDoesNotRepeatWithinTheLastSecond) {
    std::atomic<int> runs{0};
    auto watcher = makeWatcher([&](std::stop_token) { ++runs; }); // returns at once
    watcher->start();
    watcher->waitForFirstPass();
    clock.advanceToNextDeadline();
    ASSERT_TRUE(clock.waitForWaiters(1));
    EXPECT_EQ(runs, 1);
    // The run returned while the clock still read 23:59:59. Waiting for that same instant again
    // would return at once and start run after run, so the next deadline must be a day later.
    EXPECT_EQ(clock.earliestDeadline(), test::LocalTime(2026, 12, 17, 23, 59, 59));
}

TEST_F(DailyResetWatcherTest, StopEndsTheDailyWaitAtOnce) {
    auto watcher = makeWatcher([](std::stop_token) {});
    watcher->start();
    ASSERT_TRUE(clock.waitForWaiters(1));
    // The clock stands still here, so only the stop itself can end the wait.
    watcher->stop();
    EXPECT_FALSE(watcher->isRunning());
    EXPECT_EQ(clock.waiterCount(), 0u);
}

} // namespace
} // namespace vemto
