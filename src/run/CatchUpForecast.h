#pragma once

#include "model/Account.h"
#include "system/LocalCalendar.h"

#include <chrono>
#include <cstddef>
#include <span>

namespace vemto {

// What a run started now would do with the offers whose time has passed today.
struct CatchUpForecast {
    std::size_t passed = 0;   // not reposted today, planned more than a minute ago
    std::size_t fitToday = 0; // of those, what the rest of the day takes at the pace
};

// Plays each account's day forward from now as its run would (every on-time offer at its second,
// the passed ones at pace between them, each send taking a nominal sendTakes) and counts the
// passed offers that go out before the day ends. Offers reposted already count for nothing.
CatchUpForecast ForecastCatchUp(std::span<const Account> accounts, TimePoint now,
                                std::chrono::milliseconds pace,
                                std::chrono::milliseconds sendTakes = std::chrono::milliseconds(500));

} // namespace vemto
