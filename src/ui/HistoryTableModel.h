#pragma once

#include "store/HistoryTable.h"

#include <QAbstractTableModel>
#include <optional>
#include <string>
#include <vector>

namespace vemto {

// The attempts of a day, narrowed by the filters of the run history page.
class HistoryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, User, OfferId, Title, PlannedTime, Result, SecondsLate, Detail, ColumnCount };

    struct Filter {
        std::string userName; // empty: every account
        std::string titleContains;
        std::string titleExcludes;
        std::optional<RepostOutcome> outcome;
    };

    explicit HistoryTableModel(QObject* parent = nullptr);

    // Replaces every attempt and the filter; one model reset.
    void fill(std::vector<HistoryEntry> attempts, Filter filter);
    void setFilter(Filter filter);
    const std::vector<HistoryEntry>& attempts() const { return attempts_; }
    const HistoryEntry& shown(int row) const { return attempts_[shown_.at(static_cast<std::size_t>(row))]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool passes(const HistoryEntry& entry) const;
    void applyFilter();

    std::vector<HistoryEntry> attempts_;
    std::vector<std::size_t> shown_;
    Filter filter_;
};

} // namespace vemto
