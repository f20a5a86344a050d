/*
 * Tests the minute between the end of a run and the computer's power-off, first on
 * PowerOffCountdown alone and then through the whole program. The first group drives a manual
 * clock in step with the countdown's thread and compares the power requests, notices and events
 * recorded. The second group starts a core with the power-off option stored, lets the clock run to
 * the end of the day's run and looks at what follows: a power-off, a cancel by stopRun, or no
 * countdown at all.
 */
#include "app/PowerOffCountdown.h"

#include "AppFixture.h"
#include "support/ManualClock.h"
#include "support/RecordingMessenger.h"
#include "support/RecordingRunEvents.h"

#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace vemto {
namespace {

using namespace std::chrono_literals;

// The seconds shown and how each countdown ended.
class RecordedCountdown : public PowerOffCountdownEvents {
public:
    void powerOffCountdown(int secondsLeft) override {
        // The countdown reports from its own thread while the test reads from another, so both
        // lists are touched only under the mutex and are handed out as copies.
        std::lock_guard lock(mutex_);
        seconds_.push_back(secondsLeft);
    }
    void powerOffCountdownEnded(bool poweringOff) override {
        std::lock_guard lock(mutex_);
        ends_.push_back(poweringOff);
    }
    std::vector<int> seconds() const {
        std::lock_guard lock(mutex_);
        return seconds_;
    }
    std::vector<bool> ends() const {
        std::lock_guard lock(mutex_);
        return ends_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<int> seconds_;
    std::vector<bool> ends_;
};

class PowerOffCountdownTest : public testing::Test {
protected:
    // Waits until the countdown waits for its next second, then moves the clock by step.
    void tick(std::chrono::milliseconds step) {
        // Moving the clock before the countdown waits on it could let the step pass unseen. A
        // failed ASSERT ends only this helper, not the test that called it.
        ASSERT_TRUE(clock.waitForWaiters(1));
        clock.advanceBy(step);
    }

    test::ManualClock clock{test::LocalTime(2026, 12, 16, 20, 0, 0)};
    test::RecordingPowerControl power;
    test::RecordingMessenger notices;
    RecordedCountdown events;
    // Declared last, so the clock, power control, messenger and events it is given are built
    // before it and destroyed after it.
    PowerOffCountdown countdown{clock, power, notices, events};
};

TEST_F(PowerOffCountdownTest, CountsAMinuteDownOnTheClockThenPowersOff) {
    countdown.powerOff();
    EXPECT_TRUE(countdown.counting());
    for (int second = 0; second < 59; ++second) {
        tick(1s);
    }
    // 59 steps of 1 s and one of 999 ms make 59.999 s, the last moment at which no request may
    // have been made. The next millisecond completes the minute.
    tick(999ms);
    ASSERT_TRUE(clock.waitForWaiters(1));
    EXPECT_EQ(power.requests, 0) << "not a millisecond early";
    clock.advanceBy(1ms);
    // An empty stop token can never be stopped, so this returns by the countdown's own end and not
    // by a cancel.
    countdown.waitForEnd({});

    EXPECT_EQ(power.requests, 1);
    std::vector<int> expected;
    // The seconds told run from 60 down to 1. Zero is not told: the end comes as an event of its
    // own.
    for (int left = 60; left >= 1; --left) {
        expected.push_back(left);
    }
    EXPECT_EQ(events.seconds(), expected);
    EXPECT_EQ(events.ends(), std::vector<bool>{true});
    EXPECT_EQ(notices.notices(), (std::vector<std::string>{kPowerOffCountdownNotice, kPowerOffNowNotice}));
    EXPECT_FALSE(countdown.counting());
}

TEST_F(PowerOffCountdownTest, CancelLeavesTheComputerOnAndALaterRunEndCountsAgain) {
    countdown.powerOff();
    countdown.powerOff(); // a second end meanwhile changes nothing
    tick(30s);
    ASSERT_TRUE(clock.waitForWaiters(1));
    // The first cancel ends the countdown and returns true; the second finds none and returns
    // false, so the result tells the caller whether anything was stopped.
    EXPECT_TRUE(countdown.cancel());
    EXPECT_FALSE(countdown.counting());
    EXPECT_FALSE(countdown.cancel()) << "nothing left to cancel";
    clock.advanceBy(10min);
    EXPECT_EQ(power.requests, 0);
    EXPECT_EQ(events.ends(), std::vector<bool>{false});
    EXPECT_EQ(notices.notices(),
              (std::vector<std::string>{kPowerOffCountdownNotice, kPowerOffCancelledNotice}));

    countdown.powerOff();
    // One jump of 60 s is enough: the end depends on the time reached on the clock, not on sixty
    // separate wake-ups. The new countdown has its full minute, with nothing left over from the 30
    // s of the cancelled one.
    tick(60s);
    countdown.waitForEnd({});
    EXPECT_EQ(power.requests, 1);
    EXPECT_EQ(events.ends(), (std::vector<bool>{false, true}));
}

TEST_F(PowerOffCountdownTest, AStopOfTheWaiterCancels) {
    countdown.powerOff();
    ASSERT_TRUE(clock.waitForWaiters(1));
    std::stop_source stop;
    // The stop is requested before the wait begins, so waitForEnd meets a token already stopped.
    // It must cancel the countdown then, not merely return and leave it running towards a
    // power-off.
    stop.request_stop();
    countdown.waitForEnd(stop.get_token());
    EXPECT_FALSE(countdown.counting());
    clock.advanceBy(2min);
    EXPECT_EQ(power.requests, 0);
    EXPECT_EQ(events.ends(), std::vector<bool>{false});
}

TEST_F(PowerOffCountdownTest, APersonAtTheWindowInTheLastTenMinutesKeepsTheComputerOn) {
    const struct {
        std::chrono::seconds sinceLastClick;
        bool poweredOff;
    } cases[] = {{0s, false}, {9min + 59s, false}, {10min, true}, {3h, true}};
    int powerOffs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sinceLastClick.count());
        // Each case sets the presence anew, as the clock and the count of power requests carry
        // over from the case before.
        countdown.notePresence();
        clock.advanceBy(c.sinceLastClick);
        const std::size_t noticesBefore = notices.notices().size();
        countdown.powerOff();
        EXPECT_EQ(countdown.counting(), c.poweredOff);
        if (c.poweredOff) {
            tick(60s);
            countdown.waitForEnd({});
            ++powerOffs;
        } else {
            // A refused power-off adds exactly one notice and starts no countdown.
            EXPECT_EQ(notices.notices().size(), noticesBefore + 1);
            EXPECT_EQ(notices.notices().back(), kPowerOffPresenceNotice);
        }
        EXPECT_EQ(power.requests, powerOffs);
    }
}

// The whole program: the day's run ends, and the computer goes off a minute later unless 停止 comes.
class PowerOffAfterRunTest : public testing::Test {
protected:
    VemtoCore& startWithPowerOff() {
        f.db.store().execute("INSERT INTO tbl_sysconfig (autorun, shutdown, settime) VALUES (0, 1, 0)");
        f.storeUser("seller01", "p&ss#1");
        // The fixture's clock begins at 08:00:00, so this single offer is due after 5 s and the
        // run ends soon after it. Settings, account and offer are stored first because
        // loadAtStartup reads them.
        f.db.addOffer("1001", "不锈钢保温杯", "杯子", "seller01", "08:00:05");
        VemtoCore& core = f.makeCore();
        EXPECT_EQ(core.loadAtStartup(), VemtoCore::StartupOutcome::Ready);
        core.startBackgroundWork();
        return core;
    }

    test::AppFixture f;
};

TEST_F(PowerOffAfterRunTest, TheRunsEndCountsDownAMinuteAndTellsTheGroupChatsNotice) {
    VemtoCore& core = startWithPowerOff();
    // The countdown's thread tells its notice as it begins.
    const std::string notice = std::string("notice ") + kPowerOffCountdownNotice;
    ASSERT_TRUE(f.driveUntil([&] { return core.powerOffCounting() && f.ui.count(notice) > 0; }));
    // Taken before the clock is driven on, as the start from which the 60 s below are measured.
    const TimePoint countdownBegan = f.clock.now();
    EXPECT_EQ(f.repostsTaken()["1001"], 1);
    EXPECT_EQ(f.power.requests, 0);
    EXPECT_EQ(f.ui.count(notice), 1u);

    ASSERT_TRUE(f.driveUntil([&] { return f.power.requests > 0; }));
    EXPECT_EQ(f.clock.now() - countdownBegan, 60s);
    EXPECT_EQ(f.power.requests, 1);
}

TEST_F(PowerOffAfterRunTest, StopDuringTheCountdownLeavesTheComputerOn) {
    VemtoCore& core = startWithPowerOff();
    ASSERT_TRUE(f.driveUntil([&] { return core.powerOffCounting(); }));
    ASSERT_TRUE(f.driveTo(f.clock.now() + 20s));
    core.stopRun();
    EXPECT_FALSE(core.powerOffCounting());
    // 20 s of the minute had passed at the stop. Five more minutes go far beyond the remaining 40
    // s, so a countdown still alive would have made its request by now.
    ASSERT_TRUE(f.driveTo(f.clock.now() + 5min));
    EXPECT_EQ(f.power.requests, 0);
    EXPECT_EQ(f.ui.count(std::string("notice ") + kPowerOffCancelledNotice), 1u);
}

TEST_F(PowerOffAfterRunTest, ARunThatTheUserStoppedNeverCountsDown) {
    f.db.store().execute("INSERT INTO tbl_sysconfig (autorun, shutdown, settime) VALUES (0, 1, 0)");
    f.storeUser("seller01", "p&ss#1");
    f.db.addOffer("1001", "不锈钢保温杯", "杯子", "seller01", "09:00:00");
    VemtoCore& core = f.makeCore();
    ASSERT_EQ(core.loadAtStartup(), VemtoCore::StartupOutcome::Ready);
    core.startBackgroundWork();
    ASSERT_TRUE(f.driveTo(test::LocalTime(2026, 12, 16, 8, 30, 0))); // the worker waits for 09:00
    ASSERT_TRUE(core.isRunning());
    core.stopRun();
    // Goes past the offer's time of 09:00 and a full countdown after it, so neither a late repost
    // nor a late run end could hide behind the zero checks.
    ASSERT_TRUE(f.driveTo(test::LocalTime(2026, 12, 16, 10, 0, 0)));
    EXPECT_FALSE(core.powerOffCounting());
    EXPECT_EQ(f.power.requests, 0);
    EXPECT_EQ(f.ui.count(std::string("notice ") + kPowerOffCountdownNotice), 0u);
}

} // namespace
} // namespace vemto
