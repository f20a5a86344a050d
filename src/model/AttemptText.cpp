/*
 * Turns the short details stored with an attempt into the Chinese text a seller reads. ReasonText
 * sends failures to FailureText and matches the other outcomes by their detail. The notices share
 * that wording: FailedNotice builds the common sentence from FailureText, and three others append
 * what happens next to it. The comparisons are exact, so a detail whose stored spelling changes
 * would fall through and be shown raw.
 */
#include "model/AttemptText.h"

#include <string_view>

namespace vemto {

namespace {

constexpr std::string_view kHttp = "HTTP ";
constexpr std::string_view kWithoutLocation = " without a location";
constexpr std::string_view kLaterTry = "later try ";

// The detail must start with kHttp, which the caller has checked. "HTTP 302 without a location"
// leaves "302" once both the prefix and the ending are cut off.
std::string HttpText(const std::string& detail) {
    std::string status = detail.substr(kHttp.size());
    if (status.ends_with(kWithoutLocation)) {
        status.resize(status.size() - kWithoutLocation.size());
        return "平台返回错误（HTTP " + status + "，没有跳转地址）";
    }
    return "平台返回错误（HTTP " + status + "）";
}

std::string FailureText(const std::string& detail) {
    if (detail.starts_with(kHttp)) {
        return HttpText(detail);
    }
    if (detail == kSignInRefusedDetail) {
        return "登录被拒绝";
    }
    if (detail == "init session failed") {
        return "网络错误：无法建立连接";
    }
    if (detail == kStoppedDetail) {
        return "已停止";
    }
    return detail; // the network errors are Chinese already
}

} // namespace

std::string ReasonText(RepostOutcome outcome, const std::string& detail) {
    // Failures go first, so a failed attempt is never worded by the details below, which tell of
    // other outcomes.
    if (outcome == RepostOutcome::Failed) {
        return FailureText(detail);
    }
    if (detail == kCaughtUpDetail) {
        return "补发（定制时间已过）";
    }
    if (detail == kImmediateDetail) {
        // The same detail serves two cases: an immediate repost that was sent, and one skipped
        // because the offer had already gone out today.
        return outcome == RepostOutcome::Skipped ? "今日已重发，未再发送" : "立即重发";
    }
    if (detail == kElsewhereDetail) {
        return "另一个程序已重发";
    }
    if (detail == kSkippedTodayDetail) {
        return "计划时间已过，今天跳过";
    }
    if (detail == kDayEndedDetail) {
        return "当天时间已到，未能发送";
    }
    if (detail == kInterruptedDetail) {
        return "请求发出后程序中断，按已重发计";
    }
    if (detail.starts_with(kLaterTry)) {
        // "later try 2" becomes "第 2 次稍后重试"; whatever follows the prefix is taken over unchecked.
        return "第 " + detail.substr(kLaterTry.size()) + " 次稍后重试";
    }
    if (outcome == RepostOutcome::Skipped && detail.empty()) {
        // The offer's reposted mark was there when the run came to it.
        return "平台显示今日已重发";
    }
    // An unknown detail is shown as stored, and an empty one stays empty unless the outcome was
    // Skipped.
    return detail;
}

std::string LatenessText(std::int64_t seconds) {
    if (seconds <= 0) {
        return "准时";
    }
    const std::int64_t hours = seconds / 3600;
    // 53087 seconds are 14 hours with 2687 left over, so 44 minutes, shown as "14小时44分". The
    // seconds are dropped once there are hours; 185 seconds still give "3分5秒".
    const std::int64_t minutes = seconds % 3600 / 60;
    const std::int64_t rest = seconds % 60;
    if (hours > 0) {
        return std::to_string(hours) + "小时" + std::to_string(minutes) + "分";
    }
    if (minutes > 0) {
        return std::to_string(minutes) + "分" + std::to_string(rest) + "秒";
    }
    return std::to_string(rest) + "秒";
}

std::string OfferName(const std::string& title, const std::string& gid) {
    return title.empty() ? "信息 " + gid : title;
}

std::string FailedNotice(const FailedOffer& offer) {
    return "「" + offer.name + "」（" + offer.userName + "）重发失败：" + FailureText(offer.detail) +
           "，已重试" + std::to_string(offer.attempts) + "次";
}

std::string RetryLaterNotice(const FailedOffer& offer, const std::string& retryAt) {
    return FailedNotice(offer) + "，" + retryAt + " 再试";
}

std::string WaitForMarketplaceNotice(const FailedOffer& offer) {
    return FailedNotice(offer) + "，平台恢复应答后再试";
}

std::string GaveUpTodayNotice(const FailedOffer& offer) {
    return FailedNotice(offer) + "，今天不再重试";
}

std::string DayEndedNotice(const std::string& userName, std::size_t count) {
    return "用户 " + userName + " 今天还有 " + std::to_string(count) +
           " 条信息未能发送：当天时间已到（按补发间隔发送，明天照常）";
}

std::string StoreFailedNotice(const std::string& userName, const std::string& error) {
    return "无法写入数据库（" + error + "）：用户 " + userName + " 暂停重发，每分钟重试一次";
}

} // namespace vemto
