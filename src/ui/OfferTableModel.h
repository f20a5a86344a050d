#pragma once

#include "model/OfferRecord.h"
#include "model/PlannedTime.h"
#include "ui/OfferRowIndex.h"

#include <QAbstractTableModel>
#include <QTimer>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// The rows of the offer list: one OfferRecord per row, shown in eight columns (the last two,
// the offer identifier and its repost address, are hidden by the view). Filling is one model
// reset, so a hundred thousand rows arrive at once. A row is found by its offer in constant
// time, and reposted marks reach the view together, at most ten times a second, however fast
// a run reposts.
class OfferTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, Title, PlannedTime, Status, Category, User, OfferId, RepostUrl, ColumnCount };

    explicit OfferTableModel(QObject* parent = nullptr);

    // Replaces every row; each row shows its record's sendTime as it is.
    void fill(std::vector<OfferRecord> rows);
    void clear();

    const OfferRecord& offer(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    const std::vector<OfferRecord>& offers() const { return rows_; }
    // The first row showing offer gid (of the account userName when given).
    std::optional<int> findOffer(std::string_view gid, std::string_view userName = {}) const;
    void setPlannedTime(int row, std::string time);
    // Every row showing an offer of plan (same account, same identifier) shows its new time.
    void setPlannedTimes(const Plan& plan);
    // The row reads "已重发"; the view hears of it with the other marks of the moment
    // (marksShown then follows).
    void setReposted(int row, bool reposted);
    // Every row reads "未重发".
    void clearRepostedMarks();
    std::size_t repostedCount() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The marks set since the last time have reached the view.
    void marksShown();

private:
    void showMarks();

    std::vector<OfferRecord> rows_;
    OfferRowIndex index_;
    QTimer marksTimer_;
    int firstMarked_ = -1; // the rows marked since the view last heard, or -1
    int lastMarked_ = -1;
};

} // namespace vemto
