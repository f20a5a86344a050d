#pragma once

#include "model/Account.h"
#include "store/HistoryTable.h"

#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vemto {

// The next offer due today.
struct NextRepost {
    std::string time; // HH:MM:SS
    std::string gid;
    std::string title;
};

// Where one account (or all of them) stands today, in offers (an offer tried three times is one).
// reposted + waiting + markedByMarketplace + skippedToday = planned, so reposted never exceeds
// planned.
struct AccountDayStatus {
    std::string userName;     // empty for the total
    std::size_t planned = 0;  // offers with a planned time
    std::size_t reposted = 0; // planned offers that Vemto reposted today
    std::size_t failed = 0;   // planned offers that failed today and are not reposted since
    std::size_t waiting = 0;  // planned offers still to go today, later tries of failed ones included
    // Planned offers that the marketplace lists as reposted today ("已重发") and Vemto did not
    // repost: they are not sent again today.
    std::size_t markedByMarketplace = 0;
    // Planned offers whose time had passed when the person chose "今天跳过": they wait for tomorrow.
    std::size_t skippedToday = 0;
    std::size_t passed = 0; // waiting offers whose planned time has passed: to be caught up
    std::optional<NextRepost> next;
    std::string firstPlannedTime; // HH:MM:SS of the earliest planned offer: where each day begins
};

struct DayStatus {
    std::vector<AccountDayStatus> accounts; // in the accounts' order
    AccountDayStatus total;
    // The newest failure of the program's current run whose offer has not gone through since.
    std::optional<HistoryEntry> lastFailure;

    // Every planned offer is done for today (reposted, or listed reposted by the marketplace).
    bool dayDone() const { return total.planned > 0 && total.waiting == 0; }
};

// Offers by (user name, GID).
using OfferKeys = std::set<std::pair<std::string, std::string>>;

// What today's history tells of the offers.
struct DayAttempts {
    OfferKeys reposted; // reposted by Vemto (a run, the immediate repost, another program's)
    OfferKeys failed;   // with a failed attempt
};

// The message at the end of the day's run (the tray, the group-chat robots):
// "今日重发完成：已重发 R / P，失败 F".
std::string DayEndSummaryText(const DayStatus& status);

// Sums up the day from the offers in memory and the day's attempts. now is the local time of
// day (HH:MM:SS): the next repost is the earliest waiting offer planned at or after it. A reposted
// mark without Vemto's repost today is the marketplace's. Without marksOfToday the marks are an
// earlier day's (no run has looked at the date since midnight) and count as none. An offer without
// a mark planned before skippedBefore (HH:MM:SS; empty for none) was skipped today. Deleted
// accounts are left out.
DayStatus SummarizeDay(std::span<const Account> accounts, const DayAttempts& attempts, const std::string& now,
                       bool marksOfToday = true, const std::string& skippedBefore = {});

} // namespace vemto
