#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vemto::test {

// A deterministic simulation of one repost day: seeded random accounts, plans and faults (late
// starts, kills, a kill between a send and its record, outages, failing offers, refused sign-ins,
// refreshes that add and withdraw offers, clock steps forward, "今天跳过", a store that takes no
// writes for a while). Each account's day runs the real worker and schedule on the calling thread
// against an in-process marketplace and a real SQLite file, on a clock that jumps from deadline
// to deadline; afterwards every rule the day must keep is checked from the marketplace's own
// record and the store. The same seed replays the same day exactly.
struct SimulatedDay {
    std::uint64_t seed = 0;
    std::string description;         // what the day held, to replay a failure by hand
    std::vector<std::string> broken; // the rules the day broke, each with its offer and time
    std::size_t offers = 0;          // planned offers of every account
    std::size_t reposts = 0;         // reposts the marketplace took
};

// How big a day may be drawn; the largest accounts are rare.
struct DayShape {
    std::size_t largestAccount = 20000;
};

SimulatedDay SimulateDay(std::uint64_t seed, const DayShape& shape = {});

// A day of the shape the tests name, without faults unless asked: the stories of the rules.
struct StoryAccount {
    std::size_t offers = 0;
    int firstPlanned = 8 * 3600; // second of day of the first planned offer
    int plannedEvery = 2;        // seconds between planned offers
    int start = 12 * 3600;       // when the program starts
    int paceSeconds = 3;
};
SimulatedDay SimulateStory(const StoryAccount& story);

} // namespace vemto::test
