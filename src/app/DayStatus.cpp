#include "app/DayStatus.h"

namespace vemto {

namespace {

void Count(AccountDayStatus& status, const OfferRecord& offer, bool reposted, bool failed,
           const std::string& now) {
    const bool planned = !offer.sendTime.empty();
    status.planned += planned ? 1 : 0;
    status.reposted += reposted ? 1 : 0;
    if (reposted) {
        return;
    }
    status.failed += failed ? 1 : 0;
    if (!planned) {
        return;
    }
    ++status.waiting;
    // HH:MM:SS texts sort as the times do.
    if (offer.sendTime >= now && (!status.next || offer.sendTime < status.next->time)) {
        status.next = NextRepost{offer.sendTime.str(), offer.gid, offer.gname.str()};
    }
}

void AddTo(AccountDayStatus& total, const AccountDayStatus& account) {
    total.planned += account.planned;
    total.reposted += account.reposted;
    total.failed += account.failed;
    total.waiting += account.waiting;
    if (account.next && (!total.next || account.next->time < total.next->time)) {
        total.next = account.next;
    }
}

} // namespace

DayStatus SummarizeDay(std::span<const Account> accounts, const FailedOffers& failed, const std::string& now,
                       bool marksOfToday) {
    DayStatus day;
    for (const Account& account : accounts) {
        if (account.isDeleted()) {
            continue;
        }
        AccountDayStatus status;
        status.userName = account.userName;
        for (const OfferRecord& offer : account.offers) {
            Count(status, offer, marksOfToday && offer.reposted,
                  failed.contains({account.userName, offer.gid}), now);
        }
        AddTo(day.total, status);
        day.accounts.push_back(std::move(status));
    }
    return day;
}

std::string DayEndSummaryText(const DayStatus& status) {
    return "今日重发完成：已重发 " + std::to_string(status.total.reposted) + " / " +
           std::to_string(status.total.planned) + "，失败 " + std::to_string(status.total.failed);
}

} // namespace vemto
