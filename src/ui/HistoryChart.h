#pragma once

#include "app/HourlyCounts.h"

#include <QWidget>

namespace vemto {

// A day as 24 hourly bars: the offers planned in each hour behind, those reposted in front, and
// a red mark with the number of failures above an hour that had any.
class HistoryChart : public QWidget {
    Q_OBJECT
public:
    explicit HistoryChart(QWidget* parent = nullptr);

    void setCounts(const HourlyCounts& counts);
    const HourlyCounts& counts() const { return counts_; }

    QSize sizeHint() const override { return {760, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HourlyCounts counts_;
};

} // namespace vemto
