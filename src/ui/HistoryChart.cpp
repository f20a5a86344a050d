/*
 * Paints the counts of 24 hours as bars on one common scale. setCounts() stores a copy and
 * requests a repaint; paintEvent() then derives the whole geometry from the current widget size,
 * so nothing has to be recomputed on a resize.
 */
#include "ui/HistoryChart.h"

#include <QPainter>
#include <algorithm>

namespace vemto {

namespace {

const QColor kPlannedColor(0xcf, 0xd8, 0xdc);
const QColor kRepostedColor(0x43, 0xa0, 0x47);
const QColor kFailedColor(0xc6, 0x28, 0x28);
constexpr int kLegendHeight = 18;
constexpr int kAxisHeight = 16;

} // namespace

HistoryChart::HistoryChart(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(120);
}

void HistoryChart::setCounts(const HourlyCounts& counts) {
    counts_ = counts;
    update();
}

void HistoryChart::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const int top = kLegendHeight + 12; // room for the failure numbers
    const QRect plot(28, top, width() - 36, height() - top - kAxisHeight);
    // Starting at 1 keeps barHeight from dividing by zero on an empty day. Reposted and failed are
    // added because their bars are stacked: 6 and 3 need room for 9.
    int highest = 1;
    for (std::size_t hour = 0; hour < 24; ++hour) {
        highest = std::max({highest, counts_.planned[hour], counts_.reposted[hour] + counts_.failed[hour]});
    }
    // At a width of 760 the plot is 724 wide and a slot about 30.2, which gives bars of 27 and
    // puts hour 1 at x = 58.
    const double slot = plot.width() / 24.0;
    const auto barHeight = [&](int count) {
        return static_cast<int>(plot.height() * count / double(highest));
    };

    painter.setPen(palette().text().color());
    painter.drawText(QRect(0, 0, width(), kLegendHeight), Qt::AlignCenter,
                     QStringLiteral("灰色：定制  绿色：已重发  红色：失败  (最高 %1 条)").arg(highest));
    for (int hour = 0; hour < 24; ++hour) {
        const auto h = static_cast<std::size_t>(hour);
        const int left = plot.left() + static_cast<int>(hour * slot);
        const int wide = std::max(2, static_cast<int>(slot) - 3);
        const int planned = barHeight(counts_.planned[h]);
        painter.fillRect(left, plot.bottom() - planned, wide, planned, kPlannedColor);
        const int reposted = barHeight(counts_.reposted[h]);
        painter.fillRect(left + wide / 4, plot.bottom() - reposted, wide / 2, reposted, kRepostedColor);
        if (counts_.failed[h] > 0) {
            // At least two pixels, so that a single failure stays visible beside a very high
            // count.
            const int failed = std::max(2, barHeight(counts_.failed[h]));
            const int failedTop = plot.bottom() - reposted - failed;
            painter.fillRect(left + wide / 4, failedTop, wide / 2, failed, kFailedColor);
            painter.setPen(kFailedColor);
            painter.drawText(QRect(left - 4, failedTop - 14, wide + 8, 14), Qt::AlignCenter,
                             QString::number(counts_.failed[h]));
        }
        if (hour % 3 == 0) {
            // The pen may still be red from a failure number, so it is set again for each label.
            painter.setPen(palette().text().color());
            painter.drawText(QRect(left - 6, plot.bottom() + 2, 30, kAxisHeight), Qt::AlignLeft,
                             QString::number(hour));
        }
    }
    painter.setPen(palette().mid().color());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
}

} // namespace vemto
