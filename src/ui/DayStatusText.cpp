#include "ui/DayStatusText.h"

#include "model/AttemptText.h"

#include <QStringList>
#include <algorithm>

namespace vemto {

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

QString RunningText(const DayStatus& status, bool running) {
    if (running) {
        return QStringLiteral("运行中");
    }
    // The next day's run starts by itself: nothing is to be pressed.
    if (status.dayDone()) {
        return QStringLiteral("今日已完成 · 明天 %1 自动开始").arg(Text(status.total.firstPlannedTime));
    }
    return QStringLiteral("已停止");
}

QString RepostedText(const DayStatus& status) {
    return QStringLiteral("今日已重发 %1 / %2").arg(status.total.reposted).arg(status.total.planned);
}

// What is still to go today: the next repost while a run goes (a stopped run sends nothing, so
// it names no time), the offers not tried yet, and the failed ones waiting for a later try.
QStringList WaitingParts(const DayStatus& status, bool running) {
    QStringList parts;
    const std::size_t untried = status.total.waiting - std::min(status.total.failed, status.total.waiting);
    if (running && status.total.next) {
        parts.append(
            QStringLiteral("下次：%1 %2").arg(Text(status.total.next->time), Text(status.total.next->title)));
    } else if (untried > 0) {
        parts.append(QStringLiteral("待重发 %1 条").arg(untried));
    }
    if (status.total.failed > 0) {
        parts.append(QStringLiteral("等待重试 %1 条").arg(status.total.failed));
    }
    if (parts.isEmpty()) {
        parts.append(QStringLiteral("今日没有待重发的信息"));
    }
    return parts;
}

QString LastFailureText(const DayStatus& status) {
    const HistoryEntry& failure = *status.lastFailure;
    return QStringLiteral("最近失败：%1 「%2」 %3")
        .arg(Text(failure.time.substr(failure.time.size() >= 8 ? failure.time.size() - 8 : 0)),
             Text(OfferName(failure.title, failure.gid)), DetailText(failure.outcome, failure.detail));
}

QStringList Parts(const DayStatus& status, bool running) {
    QStringList parts{RunningText(status, running), RepostedText(status)};
    if (status.total.markedByMarketplace > 0) {
        // The marketplace's own mark, apart from Vemto's count: these are not sent again today.
        parts.append(QStringLiteral("平台已重发 %1").arg(status.total.markedByMarketplace));
    }
    if (status.total.skippedToday > 0) {
        parts.append(QStringLiteral("今天跳过 %1").arg(status.total.skippedToday));
    }
    parts.append(WaitingParts(status, running));
    if (status.lastFailure) {
        parts.append(LastFailureText(status));
    }
    return parts;
}

} // namespace

QString StatusLine(const DayStatus& status, bool running) {
    return Parts(status, running).join(QStringLiteral("  |  "));
}

QString TrayToolTip(const DayStatus& status, bool running) {
    return QStringLiteral("维莫助手Vemto\n") + Parts(status, running).join(QLatin1Char('\n'));
}

QString RunEndSummary(const DayStatus& status) {
    return QString::fromStdString(DayEndSummaryText(status));
}

QString OutcomeText(RepostOutcome outcome) {
    switch (outcome) {
    case RepostOutcome::Reposted:
        return QStringLiteral("已重发");
    case RepostOutcome::Failed:
        return QStringLiteral("失败");
    case RepostOutcome::Skipped:
        return QStringLiteral("跳过");
    case RepostOutcome::Refreshed:
        return QStringLiteral("更新商品信息");
    }
    return {};
}

QString DetailText(RepostOutcome outcome, const std::string& detail) {
    return Text(ReasonText(outcome, detail));
}

QString LateText(std::int64_t secondsLate) {
    return Text(LatenessText(secondsLate));
}

} // namespace vemto
