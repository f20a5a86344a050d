#pragma once

#include "model/HistoryEntry.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vemto {

// The words a seller reads for an attempt (the window, the tray, the notices). The history keeps
// its own short details ("HTTP 500", "caught up"): those stay as they are for the command line.

// Why an attempt ended as it did: "平台返回错误（HTTP 500）", "平台显示今日已重发", ...
std::string ReasonText(RepostOutcome outcome, const std::string& detail);

// How late an attempt was: "14小时44分", "3分5秒", "45秒"; "准时" for none.
std::string LatenessText(std::int64_t seconds);

// The offer as a notice names it: its title, or its identifier when it has none.
std::string OfferName(const std::string& title, const std::string& gid);

// What the notices say of an offer whose attempts all failed. retryAt is the local "HH:MM" of
// the next try, or empty when it waits for the marketplace to answer again.
struct FailedOffer {
    std::string name; // OfferName
    std::string userName;
    std::string detail; // the failure as stored
    int attempts = 0;
};
// "「标题」（用户）重发失败：平台返回错误（HTTP 500），已重试6次": the immediate repost's.
std::string FailedNotice(const FailedOffer& offer);
std::string RetryLaterNotice(const FailedOffer& offer, const std::string& retryAt);
std::string WaitForMarketplaceNotice(const FailedOffer& offer);
std::string GaveUpTodayNotice(const FailedOffer& offer);
// "用户 alice 今天还有 12 条信息未能发送：当天时间已到（按补发间隔发送，明天照常）".
std::string DayEndedNotice(const std::string& userName, std::size_t count);
// The store could not take what a send needs written: the account's sends wait for it.
std::string StoreFailedNotice(const std::string& userName, const std::string& error);

} // namespace vemto
