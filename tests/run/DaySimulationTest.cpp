#include "DaySimulator.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace vemto::test {
namespace {

std::uint64_t FromEnvironment(const char* name, std::uint64_t otherwise) {
    const char* value = std::getenv(name);
    return value && *value ? std::stoull(value) : otherwise;
}

void ExpectKept(const SimulatedDay& day) {
    if (day.broken.empty()) {
        return;
    }
    std::string broken;
    for (std::size_t i = 0; i < day.broken.size() && i < 20; ++i) {
        broken += "  " + day.broken[i] + "\n";
    }
    ADD_FAILURE() << day.broken.size() << " rules broken on the day of " << day.description << broken
                  << "replay: VEMTO_SIMULATED_FIRST_SEED=" << day.seed << " VEMTO_SIMULATED_DAYS=1";
}

// Seeded random days with faults, each checked against every rule of the day. The seeds are fixed
// (VEMTO_SIMULATED_FIRST_SEED, VEMTO_SIMULATED_DAYS change them): one seed replays one day exactly.
TEST(DaySimulationTest, EverySeededDayKeepsTheRules) {
    const std::uint64_t first = FromEnvironment("VEMTO_SIMULATED_FIRST_SEED", 1);
    const std::uint64_t days = FromEnvironment("VEMTO_SIMULATED_DAYS", 2000);
    std::size_t offers = 0;
    std::size_t reposts = 0;
    for (std::uint64_t seed = first; seed < first + days; ++seed) {
        const SimulatedDay day = SimulateDay(seed);
        ExpectKept(day);
        offers += day.offers;
        reposts += day.reposts;
    }
    std::printf("simulated days %llu-%llu: %zu planned offers, %zu reposts\n",
                static_cast<unsigned long long>(first), static_cast<unsigned long long>(first + days - 1),
                offers, reposts);
}

// Days that once broke a rule, replayed as they were drawn: 84 gave a refused account's offers
// planned after the refusal no row; 180 drew kills past the day's end; 557, 798 and 816 left a
// send killed before its record without one when the account could not sign in again; 820 and
// 1201 recorded as not sent an offer tried in an earlier start; 1100 had a later try drawn forward
// by the first answer after a morning without any; 3885, 6227, 52995 and 58001 left the offers of
// an account without a row when its sign-in waited for the network until the day ended; 5346 did
// not start the program again at 23:30; 6859 left a killed send without a row when the store took
// no writes as the program started again; 5349 and 57730 had their last rows carried past midnight
// by a clock step; 15078 counted a withdrawal that landed during a request as one before it.
TEST(DaySimulationTest, DaysThatOnceBrokeARule) {
    for (const std::uint64_t seed : {84u, 180u, 557u, 798u, 816u, 820u, 1100u, 1201u, 3885u, 5346u, 5349u,
                                     6227u, 6859u, 52995u, 57730u, 58001u, 15078u}) {
        ExpectKept(SimulateDay(seed));
    }
}

// A late start at noon: of 20,000 offers planned one every 2 s from 08:00, 7,200 have passed. On-time
// sends keep their seconds and the late ones go at the pace between them: every offer goes out.
TEST(DaySimulationTest, ALateStartAtNoonSendsEveryOfferThatDay) {
    const SimulatedDay day = SimulateStory({20000, 8 * 3600, 2, 12 * 3600, 3});
    ExpectKept(day);
    EXPECT_EQ(day.reposts, 20000u);
}

// A start at 23:45 with a window of 23:40-23:59:59: what the pace cannot take is recorded, none is
// lost without a row and none goes in a burst.
TEST(DaySimulationTest, ALateStartInTheLastWindowLosesNothingSilently) {
    const SimulatedDay day = SimulateStory({120, 23 * 3600 + 40 * 60, 10, 23 * 3600 + 45 * 60, 3});
    ExpectKept(day);
    EXPECT_GT(day.reposts, 60u);
}

} // namespace
} // namespace vemto::test
