/*
 * Serves a day's attempts as a table, in a shown form and in one for the CSV export. attempts_
 * holds everything and shown_ the indexes of the rows that pass filter_, so a new filter needs no
 * reloading. Whatever changes attempts_ or filter_ has to run applyFilter() inside the same model
 * reset, or shown_ would point at the wrong entries.
 */
#include "ui/HistoryTableModel.h"

#include "ui/CsvExport.h"
#include "ui/DayStatusText.h"

#include <QBrush>
#include <QColor>

namespace vemto {

namespace {

// The exported file keeps the history's own time (with its date, so that files of several days
// can be put together), lateness and detail.
QVariant CsvData(const HistoryEntry& entry, int column) {
    // An invalid value makes the export fall back to the displayed text, so only columns that
    // differ need a case here.
    switch (column) {
    case HistoryTableModel::Time:
        return QString::fromStdString(entry.time);
    case HistoryTableModel::SecondsLate:
        return QString::number(entry.secondsLate);
    default: // 说明 as the page shows it, in Chinese: the codes are the command line's

        return {};
    }
}

} // namespace

HistoryTableModel::HistoryTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void HistoryTableModel::fill(std::vector<HistoryEntry> attempts, Filter filter) {
    beginResetModel();
    // The attempts must be in place before applyFilter() runs, as it stores positions in this very
    // vector.
    attempts_ = std::move(attempts);
    filter_ = std::move(filter);
    applyFilter();
    endResetModel();
}

void HistoryTableModel::setFilter(Filter filter) {
    beginResetModel();
    filter_ = std::move(filter);
    applyFilter();
    endResetModel();
}

bool HistoryTableModel::passes(const HistoryEntry& entry) const {
    // All four conditions must hold, and an empty one lets everything through. The title searches
    // compare bytes, so case matters.
    return (filter_.userName.empty() || entry.userName == filter_.userName) &&
           (!filter_.outcome || entry.outcome == *filter_.outcome) &&
           (filter_.titleContains.empty() || entry.title.find(filter_.titleContains) != std::string::npos) &&
           (filter_.titleExcludes.empty() || entry.title.find(filter_.titleExcludes) == std::string::npos);
}

void HistoryTableModel::applyFilter() {
    shown_.clear();
    for (std::size_t i = 0; i < attempts_.size(); ++i) {
        if (passes(attempts_[i])) {
            shown_.push_back(i);
        }
    }
}

int HistoryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int HistoryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryTableModel::data(const QModelIndex& index, int role) const {
    // The row is checked here because shown() throws for one outside the filtered list.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const HistoryEntry& entry = shown(index.row());
    if (role == Qt::ForegroundRole) {
        return entry.outcome == RepostOutcome::Failed ? QVariant(QBrush(QColor(0xc6, 0x28, 0x28)))
                                                      : QVariant();
    }
    if (role == kCsvRole) {
        return CsvData(entry, index.column());
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
    case Time:
        // Drops the date and its separator, the first 11 characters, so a 19-character time shows
        // its last 8. A shorter text is shown whole.
        return QString::fromStdString(entry.time.size() > 11 ? entry.time.substr(11) : entry.time);
    case User:
        return QString::fromStdString(entry.userName);
    case OfferId:
        return QString::fromStdString(entry.gid);
    case Title:
        return QString::fromStdString(entry.title);
    case PlannedTime:
        return QString::fromStdString(entry.plannedTime);
    case Result:
        return OutcomeText(entry.outcome);
    case SecondsLate:
        return LateText(entry.secondsLate);
    case Detail:
        return DetailText(entry.outcome, entry.detail);
    default:
        return {};
    }
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == kCsvRole && section == SecondsLate) {
        return QStringLiteral("延迟(秒)");
    }
    // The base class numbers the rows from 1 and returns an invalid value for other roles, which
    // lets the export use the shown title for the remaining columns.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // The order must match the Column enum, whose values index this array.
    static const char* const kTitles[ColumnCount] = {"时间",     "用户名", "信息ID", "标题",
                                                     "定制时间", "结果",   "延迟",   "说明"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(kTitles[section]) : QVariant();
}

} // namespace vemto
