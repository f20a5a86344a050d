#include "app/HourlyCounts.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

namespace vemto {

namespace {

// The hour of "HH:MM:SS", or of the time in "%Y-%m-%d HH:MM:SS"; -1 when it has none.
int HourOf(std::string_view text) {
    const std::size_t at = text.size() >= 19 ? 11 : 0;
    if (text.size() < at + 2 || !std::isdigit(static_cast<unsigned char>(text[at])) ||
        !std::isdigit(static_cast<unsigned char>(text[at + 1]))) {
        return -1;
    }
    const int hour = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return hour < 24 ? hour : -1;
}

void Add(std::array<int, 24>& counts, int hour) {
    if (hour >= 0) {
        ++counts[static_cast<std::size_t>(hour)];
    }
}

} // namespace

HourlyCounts CountByHour(const std::vector<HistoryEntry>& history,
                         std::optional<std::span<const Account>> accounts, bool marksOfToday) {
    HourlyCounts counts;
    // Offers, not attempts: each offer once, at its first repost, else at its last failure.
    std::map<OfferKeys::value_type, int> repostedAt, failedAt, plannedAt;
    // Today an offer counts as reposted only with the day's mark, as the day's status counts it:
    // a send after midnight for the day before is in today's history but no repost of today.
    OfferKeys markedToday;
    for (const HistoryEntry& entry : history) {
        if (entry.outcome == RepostOutcome::Refreshed) {
            continue; // a download, not an offer's attempt
        }
        const OfferKeys::value_type key{entry.userName, entry.gid};
        if (entry.outcome == RepostOutcome::Reposted) {
            repostedAt.try_emplace(key, HourOf(entry.time));
        } else if (entry.outcome == RepostOutcome::Failed) {
            failedAt[key] = HourOf(entry.time);
        }
        if (!accounts) {
            plannedAt.try_emplace(key, HourOf(entry.plannedTime));
        }
    }
    if (accounts) {
        // Today: the offers planned now, as the day's status counts them.
        for (const Account& account : *accounts) {
            for (const OfferRecord& offer : account.offers) {
                if (!account.isDeleted() && !offer.sendTime.empty()) {
                    plannedAt.try_emplace({account.userName, offer.gid}, HourOf(offer.sendTime));
                    if (offer.reposted && marksOfToday) {
                        markedToday.insert({account.userName, offer.gid});
                    }
                }
            }
        }
    }
    for (const auto& [key, hour] : plannedAt) {
        Add(counts.planned, hour);
        const auto reposted = repostedAt.find(key);
        if (reposted != repostedAt.end() && (!accounts || markedToday.contains(key))) {
            Add(counts.reposted, reposted->second);
        } else if (const auto failed = failedAt.find(key); failed != failedAt.end()) {
            Add(counts.failed, failed->second);
        }
    }
    return counts;
}

namespace {

// What became of an offer by the end of its day, the best of its attempts.
enum class OfferEnd { Waiting, Failed, SkippedToday, MarkedByMarketplace, Reposted };

OfferEnd EndOf(const HistoryEntry& entry) {
    switch (entry.outcome) {
    case RepostOutcome::Reposted:
        return OfferEnd::Reposted;
    case RepostOutcome::Failed:
        return OfferEnd::Failed;
    case RepostOutcome::Skipped:
        if (entry.detail == kSkippedTodayDetail) {
            return OfferEnd::SkippedToday; // not sent that day: the person chose so
        }
        // Reposted that day by Vemto already (here or by another program), or marked by the
        // marketplace itself.
        return entry.detail.empty() ? OfferEnd::MarkedByMarketplace : OfferEnd::Reposted;
    case RepostOutcome::Refreshed:
        break;
    }
    return OfferEnd::Waiting;
}

} // namespace

std::vector<AccountDayStatus> SummarizeHistory(const std::vector<HistoryEntry>& history) {
    std::vector<std::string> order;
    std::map<std::string, std::map<std::string, OfferEnd>> byUser; // user -> GID -> end
    for (const HistoryEntry& entry : history) {
        if (entry.outcome == RepostOutcome::Refreshed) {
            continue; // a download, not an offer's attempt
        }
        auto [user, added] = byUser.try_emplace(entry.userName);
        if (added) {
            order.push_back(entry.userName);
        }
        OfferEnd& end = user->second.try_emplace(entry.gid, OfferEnd::Waiting).first->second;
        end = std::max(end, EndOf(entry));
    }
    std::vector<AccountDayStatus> summary;
    for (const std::string& user : order) {
        AccountDayStatus status;
        status.userName = user;
        for (const auto& [gid, end] : byUser.at(user)) {
            ++status.planned;
            switch (end) {
            case OfferEnd::Reposted:
                ++status.reposted;
                break;
            case OfferEnd::MarkedByMarketplace:
                ++status.markedByMarketplace;
                break;
            case OfferEnd::SkippedToday:
                ++status.skippedToday;
                break;
            case OfferEnd::Failed:
                ++status.failed;
                ++status.waiting; // as today's counts have them: failed offers wait for a later try
                break;
            case OfferEnd::Waiting:
                ++status.waiting;
                break;
            }
        }
        summary.push_back(std::move(status));
    }
    return summary;
}

} // namespace vemto
