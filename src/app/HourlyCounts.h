#pragma once

#include "app/DayStatus.h"
#include "model/Account.h"
#include "store/HistoryTable.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vemto {

// A day hour by hour, in offers: offers planned in each hour, offers reposted in each hour (at
// their first repost), offers that failed and were not reposted after (at their last failure).
struct HourlyCounts {
    std::array<int, 24> planned{};
    std::array<int, 24> reposted{};
    std::array<int, 24> failed{};
};

// The offers of a day's history by the hour of their repost or failure. When accounts is given
// (today), the offers planned now count, as the day's status counts them: reposted only with the
// day's mark (none without marksOfToday); otherwise (an earlier day, whose plan may have changed
// since) the offers the history names, by the hour they were planned for.
HourlyCounts CountByHour(const std::vector<HistoryEntry>& history,
                         std::optional<std::span<const Account>> accounts = std::nullopt,
                         bool marksOfToday = true);

// Where each account stood at the end of a day, as its history tells, in the counts of a day's
// status: the offers it names (planned), those reposted (by Vemto, also when a later attempt was
// skipped as reposted already), those the marketplace had marked, those skipped that day
// ("今天跳过"), and the rest waiting, the failed ones among them. Accounts in the order they first
// appear.
std::vector<AccountDayStatus> SummarizeHistory(const std::vector<HistoryEntry>& history);

// A day as the run history page shows it.
struct DayRecord {
    std::string date; // "%Y-%m-%d"
    std::vector<HistoryEntry> attempts;
    HourlyCounts hours;
    std::vector<AccountDayStatus> accounts;
};

} // namespace vemto
