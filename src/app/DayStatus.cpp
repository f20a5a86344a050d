/*
 * Sorts the planned offers of the accounts into counts and adds these up for the whole day.
 * SummarizeDay() runs each remaining account's offers through Count(), then merges the result into
 * the total with AddTo(). No clock or store is read: the caller supplies the time, the attempts
 * and whether the marks are today's.
 */
#include "app/DayStatus.h"

namespace vemto {

namespace {

// The order of the tests decides: a mark wins over a skip, and both over waiting. failed and
// passed are counted among the waiting offers only, so they are no separate share of planned.
void Count(AccountDayStatus& status, const OfferRecord& offer, const DayAttempts& attempts, bool marked,
           const std::string& now, const std::string& skippedBefore) {
    if (offer.sendTime.empty()) {
        return; // an unplanned offer is no part of the day's work
    }
    ++status.planned;
    // HH:MM:SS texts sort as the times do.
    if (status.firstPlannedTime.empty() || offer.sendTime < status.firstPlannedTime) {
        status.firstPlannedTime = offer.sendTime.str();
    }
    const std::pair<std::string, std::string> key{status.userName, offer.gid};
    if (marked) {
        // The mark is of the repost day: a repost recorded after midnight may belong to the day
        // before, so the history alone cannot say the offer is done today.
        if (attempts.reposted.contains(key)) {
            ++status.reposted;
        } else {
            ++status.markedByMarketplace;
        }
        return;
    }
    // No text sorts before an empty one, so an empty skippedBefore skips nothing.
    if (offer.sendTime < skippedBefore) {
        ++status.skippedToday;
        return;
    }
    status.failed += attempts.failed.contains(key) ? 1 : 0;
    ++status.waiting;
    status.passed += offer.sendTime < now ? 1 : 0;
    // With now 10:00:00 and waiting offers at 09:00:00, 10:00:00 and 11:00:00, passed is 1 and
    // next is the one at 10:00:00.
    if (offer.sendTime >= now && (!status.next || offer.sendTime < status.next->time)) {
        status.next = NextRepost{offer.sendTime.str(), offer.gid, offer.gname.str()};
    }
}

void AddTo(AccountDayStatus& total, const AccountDayStatus& account) {
    total.planned += account.planned;
    total.reposted += account.reposted;
    total.failed += account.failed;
    total.waiting += account.waiting;
    total.markedByMarketplace += account.markedByMarketplace;
    total.skippedToday += account.skippedToday;
    total.passed += account.passed;
    // On equal times the account added first keeps its place.
    if (account.next && (!total.next || account.next->time < total.next->time)) {
        total.next = account.next;
    }
    if (!account.firstPlannedTime.empty() &&
        (total.firstPlannedTime.empty() || account.firstPlannedTime < total.firstPlannedTime)) {
        total.firstPlannedTime = account.firstPlannedTime;
    }
}

} // namespace

DayStatus SummarizeDay(std::span<const Account> accounts, const DayAttempts& attempts, const std::string& now,
                       bool marksOfToday, const std::string& skippedBefore) {
    DayStatus day;
    for (const Account& account : accounts) {
        if (account.isDeleted()) {
            continue;
        }
        AccountDayStatus status;
        status.userName = account.userName;
        for (const OfferRecord& offer : account.offers) {
            Count(status, offer, attempts, marksOfToday && offer.reposted, now, skippedBefore);
        }
        AddTo(day.total, status);
        day.accounts.push_back(std::move(status));
    }
    return day;
}

// A finished day may still show fewer reposted than planned: of 10 planned, 7 reposted, 2 marked
// by the marketplace and 1 skipped read as 7 / 10 with 0 failed.
std::string DayEndSummaryText(const DayStatus& status) {
    return "今日重发完成：已重发 " + std::to_string(status.total.reposted) + " / " +
           std::to_string(status.total.planned) + "，失败 " + std::to_string(status.total.failed);
}

} // namespace vemto
