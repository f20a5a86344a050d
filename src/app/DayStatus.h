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

// Where one account (or all of them) stands today.
struct AccountDayStatus {
    std::string userName;     // empty for the total
    std::size_t planned = 0;  // offers with a planned time
    std::size_t reposted = 0; // offers marked reposted today
    std::size_t failed = 0;   // offers that failed today and are not reposted since
    std::size_t waiting = 0;  // planned offers not reposted yet
    std::optional<NextRepost> next;
};

struct DayStatus {
    std::vector<AccountDayStatus> accounts; // in the accounts' order
    AccountDayStatus total;
    std::optional<HistoryEntry> lastFailure;
};

// The offers (user name, GID) that failed today, as the history tells.
using FailedOffers = std::set<std::pair<std::string, std::string>>;

// The message at the end of the day's run (the tray, the group-chat robots):
// "今日重发完成：已重发 R / P，失败 F".
std::string DayEndSummaryText(const DayStatus& status);

// Sums up the day from the offers in memory and the day's failures. now is the local time of
// day (HH:MM:SS): the next repost is the earliest waiting offer planned at or after it. Without
// marksOfToday the reposted marks are an earlier day's (no run has looked at the date since
// midnight) and count as none. Deleted accounts are left out.
DayStatus SummarizeDay(std::span<const Account> accounts, const FailedOffers& failed, const std::string& now,
                       bool marksOfToday = true);

} // namespace vemto
