/*
 * Plays whole days of the send schedule in one thread, without a marketplace. Play asks the
 * AccountDay for its next action, carries it out on a plain time variable and reports the result
 * back before it asks again, until the schedule answers DayOver or Done. The tests plan offers
 * with add, giving the planned time and the current one, and compare the texts of the sends.
 * Offers are numbered from 0 in the order they were added.
 */
#include "run/AccountDay.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vemto {
namespace {

using namespace std::chrono_literals;

// Seconds of the day as instants: the schedule knows no calendar.
TimePoint At(int second) {
    return TimePoint{} + std::chrono::seconds(second);
}

int SecondOf(TimePoint t) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(t - TimePoint{}).count());
}

struct Played {
    std::vector<std::string> sends; // "offer@second reason"
    DayLeftOver left;
};

// Plays a day from start: each send takes takes and ends as outcome says (true: reposted); probes
// are answered when answers says so.
Played Play(AccountDay& day, int start, const std::function<bool(std::size_t, int)>& outcome,
            std::chrono::milliseconds takes = 0ms, const std::function<bool(int)>& answers = {}) {
    Played played;
    TimePoint now = At(start);
    // The bound turns a schedule that keeps asking for work without moving time into a failed test
    // instead of a hang.
    for (int steps = 0; steps < 100000; ++steps) {
        const DayAction action = day.next(now);
        switch (action.kind) {
        case DayAction::Kind::Wait:
            now = action.at;
            break;
        case DayAction::Kind::Probe:
            // A default-constructed answers is empty, so a test that passes none has its probes go
            // unanswered.
            day.probed(now, answers && answers(SecondOf(now)));
            break;
        case DayAction::Kind::Send: {
            // Indexed by the enum's value, so the texts must stand in the order in which the
            // reasons are declared.
            static const char* kReasons[] = {"on-time", "caught-up", "later-try", "after-outage"};
            played.sends.push_back(std::to_string(action.offer) + "@" + std::to_string(SecondOf(now)) + " " +
                                   kReasons[static_cast<int>(action.reason)]);
            // The outcome is asked for the second at which the send began; the schedule is told
            // both its start and its end.
            const TimePoint sent = now;
            now += takes;
            if (outcome(action.offer, SecondOf(sent))) {
                day.reposted(action.offer, sent, now);
            } else {
                day.failed(action.offer, sent, now);
            }
            break;
        }
        case DayAction::Kind::DayOver:
            // Only DayOver fills left; after Done it stays as constructed.
            played.left = day.takeLeftOver();
            return played;
        case DayAction::Kind::Done:
            return played;
        }
    }
    ADD_FAILURE() << "the day never ended";
    return played;
}

// 86399 is 23:59:59. A smaller dayEnd lets a test run out of day after a few sends.
AccountDay DayOf(std::chrono::milliseconds pace, int dayEnd = 86399) {
    DayRules rules;
    rules.dayEnd = At(dayEnd);
    rules.pace = pace;
    return AccountDay(rules);
}

const auto kAlways = [](std::size_t, int) {
    return true;
};

TEST(AccountDayTest, OffersOfOneSecondGoASecondApart) {
    AccountDay day = DayOf(3s);
    for (int i = 0; i < 3; ++i) {
        day.add(At(1000), At(0));
    }
    EXPECT_EQ(Play(day, 0, kAlways).sends,
              (std::vector<std::string>{"0@1000 on-time", "1@1001 on-time", "2@1002 on-time"}));
}

// Late ones at the pace, between on-time ones that keep their seconds.
TEST(AccountDayTest, LateSendsFitBetweenOnTimeOnesAtThePace) {
    AccountDay day = DayOf(3s);
    day.add(At(100), At(1000)); // passed at the start
    day.add(At(200), At(1000));
    day.add(At(1002), At(1000));
    day.add(At(1004), At(1000));
    // The first late offer goes at once at 1000, so the pace allows the next at 1003. The on-time
    // one at 1002 goes between them and does not push that back.
    EXPECT_EQ(Play(day, 1000, kAlways, 100ms).sends,
              (std::vector<std::string>{"0@1000 caught-up", "2@1002 on-time", "1@1003 caught-up",
                                        "3@1004 on-time"}));
}

TEST(AccountDayTest, ThePaceIsNeverQuickenedWhatTheDayCannotTakeIsLeftOver) {
    AccountDay day = DayOf(600s, 2000);
    for (int i = 0; i < 4; ++i) {
        day.add(At(100), At(1000));
    }
    const Played played = Play(day, 1000, kAlways);
    // With a pace of 600 s the third send would fall on 2200, past the day's end at 2000, so
    // offers 2 and 3 are left over.
    EXPECT_EQ(played.sends, (std::vector<std::string>{"0@1000 caught-up", "1@1600 caught-up"}));
    EXPECT_EQ(played.left.neverTried, (std::vector<std::size_t>{2, 3}));
}

// Later tries 5, 15 and 60 minutes after each failure, not drawn forward by other offers' success.
TEST(AccountDayTest, LaterTriesKeepTheirTimesWhileOthersSucceed) {
    AccountDay day = DayOf(3s);
    day.add(At(1000), At(0));
    day.add(At(1010), At(0));
    day.add(At(1100), At(0));
    // Offer 0 fails each time and a send takes no time: 1000 + 300 = 1300, 1300 + 900 = 2200, 2200
    // + 3600 = 5800.
    const Played played = Play(day, 0, [](std::size_t offer, int) { return offer != 0; });
    EXPECT_EQ(played.sends,
              (std::vector<std::string>{"0@1000 on-time", "1@1010 on-time", "2@1100 on-time",
                                        "0@1300 later-try", "0@2200 later-try", "0@5800 later-try"}));
    EXPECT_TRUE(played.left.failed.empty()) << "given up: the marketplace answers, only not for it";
}

// No answer at all: the failed offer waits for the marketplace, asked every 5 minutes, and goes at the
// pace once it answers.
TEST(AccountDayTest, AfterAnOutageTheFailedOfferGoesOnceTheMarketplaceAnswers) {
    AccountDay day = DayOf(3s);
    day.add(At(1000), At(0));
    const auto down = [](int second) {
        return second < 12000;
    };
    const Played played = Play(
        day, 0, [&](std::size_t, int second) { return !down(second); }, 0ms,
        [&](int second) { return !down(second); });
    // The first try and three later ones fail, the fifth is taken. Probes every 300 s fall on
    // 12100 (1000 + 37 × 300), the first not before 12000, and the send follows one second after
    // that request.
    ASSERT_EQ(played.sends.size(), 5u);
    EXPECT_EQ(played.sends.back(), "0@12101 after-outage");
}

TEST(AccountDayTest, AWithdrawnOfferIsNotSentAndOneDoneStaysDone) {
    AccountDay day = DayOf(3s);
    const std::size_t withdrawn = day.add(At(1000), At(0));
    const std::size_t done = day.add(At(500), At(0));
    day.withdraw(withdrawn);
    EXPECT_EQ(Play(day, 0, kAlways).sends, (std::vector<std::string>{"1@500 on-time"}));
    day.withdraw(done);
    // Neither the withdrawal nor the new plan may reopen an offer already reposted, or it would be
    // reposted twice in a day.
    day.replan(done, At(2000), At(1000)); // listed again later that day
    EXPECT_EQ(day.next(At(1000)).kind, DayAction::Kind::Done);
}

} // namespace
} // namespace vemto
