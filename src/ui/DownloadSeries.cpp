/*
 * Keeps the queue and result lines of a series: start() resets both, takeNext() and record() then
 * alternate, and finish() returns the report.
 */
#include "ui/DownloadSeries.h"

namespace vemto {

void DownloadSeries::start(const QStringList& accounts) {
    active_ = true;
    cancelled_ = false;
    total_ = static_cast<int>(accounts.size());
    pending_ = accounts;
    current_.clear();
    lines_.clear();
}

std::optional<QString> DownloadSeries::takeNext() {
    // After a cancel the queue stays filled, so that finish() can still name the accounts never
    // started.
    if (cancelled_ || pending_.isEmpty()) {
        return std::nullopt;
    }
    current_ = pending_.takeFirst();
    return current_;
}

void DownloadSeries::record(const QString& line) {
    lines_.append(line);
}

QString DownloadSeries::finish() {
    for (const QString& account : pending_) {
        lines_.append(account + QStringLiteral(" 未获取（已取消）"));
    }
    active_ = false;
    pending_.clear();
    current_.clear();
    return lines_.join(QLatin1Char('\n'));
}

} // namespace vemto
