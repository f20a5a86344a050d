#include "ui/OfferTableModel.h"

#include <algorithm>

namespace vemto {

namespace {

QString StatusText(bool reposted) {
    return reposted ? QStringLiteral("已重发") : QStringLiteral("未重发");
}

} // namespace

// The marks of a tenth of a second reach the view as one change.
constexpr int kMarksInterval = 100;

OfferTableModel::OfferTableModel(QObject* parent) : QAbstractTableModel(parent) {
    marksTimer_.setSingleShot(true);
    marksTimer_.setInterval(kMarksInterval);
    connect(&marksTimer_, &QTimer::timeout, this, &OfferTableModel::showMarks);
}

void OfferTableModel::fill(std::vector<OfferRecord> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    index_.build(rows_);
    firstMarked_ = lastMarked_ = -1;
    endResetModel();
}

void OfferTableModel::clear() {
    fill({});
}

std::optional<int> OfferTableModel::findOffer(std::string_view gid, std::string_view userName) const {
    return index_.find(rows_, gid, userName);
}

void OfferTableModel::setPlannedTime(int row, std::string time) {
    rows_.at(static_cast<std::size_t>(row)).sendTime = std::move(time);
    const QModelIndex cell = index(row, PlannedTime);
    Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole});
}

void OfferTableModel::setPlannedTimes(const Plan& plan) {
    const PlanIndex times(plan);
    std::optional<int> first;
    int last = -1;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        OfferRecord& offer = rows_[row];
        if (const std::string* time = times.find(offer.uname, offer.gid)) {
            offer.sendTime = *time;
            first = first.value_or(static_cast<int>(row));
            last = static_cast<int>(row);
        }
    }
    if (first) {
        Q_EMIT dataChanged(index(*first, PlannedTime), index(last, PlannedTime), {Qt::DisplayRole});
    }
}

void OfferTableModel::setReposted(int row, bool reposted) {
    rows_.at(static_cast<std::size_t>(row)).reposted = reposted;
    firstMarked_ = firstMarked_ < 0 ? row : std::min(firstMarked_, row);
    lastMarked_ = std::max(lastMarked_, row);
    if (!marksTimer_.isActive()) {
        marksTimer_.start();
    }
}

void OfferTableModel::showMarks() {
    if (firstMarked_ >= 0) {
        Q_EMIT dataChanged(index(firstMarked_, Status), index(lastMarked_, Status), {Qt::DisplayRole});
    }
    firstMarked_ = lastMarked_ = -1;
    Q_EMIT marksShown();
}

void OfferTableModel::clearRepostedMarks() {
    for (OfferRecord& row : rows_) {
        row.reposted = false;
    }
    firstMarked_ = lastMarked_ = -1;
    if (!rows_.empty()) {
        Q_EMIT dataChanged(index(0, Status), index(rowCount() - 1, Status), {Qt::DisplayRole});
    }
}

std::size_t OfferTableModel::repostedCount() const {
    return static_cast<std::size_t>(
        std::count_if(rows_.begin(), rows_.end(), [](const OfferRecord& r) { return r.reposted; }));
}

int OfferTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int OfferTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OfferTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) {
        return {};
    }
    const OfferRecord& row = rows_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case Number:
        return QString::number(index.row() + 1);
    case Title:
        return QString::fromUtf8(row.gname.data(), static_cast<qsizetype>(row.gname.size()));
    case PlannedTime:
        return QString::fromStdString(row.sendTime.str());
    case Status:
        return StatusText(row.reposted);
    case Category:
        return QString::fromUtf8(row.gtype.data(), static_cast<qsizetype>(row.gtype.size()));
    case User:
        return QString::fromUtf8(row.uname.data(), static_cast<qsizetype>(row.uname.size()));
    case OfferId:
        return QString::fromStdString(row.gid);
    case RepostUrl:
        return QString::fromStdString(row.repostUrl());
    default:
        return {};
    }
}

QVariant OfferTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case Number:
        return QStringLiteral("序号");
    case Title:
        return QStringLiteral("产品名");
    case PlannedTime:
        return QStringLiteral("计划发布时间");
    case Status:
        return QStringLiteral("发布状态");
    case Category:
        return QStringLiteral("产品种类");
    case User:
        return QStringLiteral("用户");
    case OfferId:
        return QStringLiteral("信息ID");
    default:
        return QString();
    }
}

} // namespace vemto
