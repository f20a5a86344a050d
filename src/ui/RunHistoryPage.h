#pragma once

#include "app/HourlyCounts.h"
#include "ui/HistoryTableModel.h"
#include "ui/PageContext.h"

#include <QDate>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace vemto {

class HistoryChart;

// The page "运行记录": a chosen day (today unless another is chosen) as a chart of its hours,
// a summary per account and its attempts, narrowed by account, result and title as the offer
// list is, and exported to CSV.
class RunHistoryPage : public QWidget {
    Q_OBJECT
public:
    explicit RunHistoryPage(PageContext context, QWidget* parent = nullptr);

    // Reads the chosen day again (the window calls it as attempts are recorded).
    void refresh();
    void showDate(const QDate& date);
    QDate date() const;
    bool showsToday() const;

    // Writes the attempts shown to a CSV file chosen in a save dialog.
    bool exportCsv();

private:
    QWidget* makeFilterBar();
    void showSummary(const std::vector<AccountDayStatus>& accounts);
    void fillUserFilter(const std::vector<HistoryEntry>& attempts);
    HistoryTableModel::Filter chosenFilter() const;
    void applyFilter();

    VemtoCore& core_;
    QDateEdit* dateEdit_ = nullptr;
    QComboBox* userFilter_ = nullptr;
    QComboBox* resultFilter_ = nullptr;
    QLineEdit* containsEdit_ = nullptr;
    QLineEdit* excludesEdit_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    HistoryChart* chart_ = nullptr;
    QTableWidget* summary_ = nullptr;
    QTableView* table_ = nullptr;
    HistoryTableModel* model_ = nullptr;
};

} // namespace vemto
