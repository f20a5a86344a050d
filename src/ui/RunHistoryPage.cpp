/*
 * Shows one day's repost attempts as an hourly chart, a summary per account and a filterable
 * table. The constructor only builds the widgets; data arrives through refresh, which reads the
 * chosen day from the core and hands its parts to the chart, the summary, the account list and the
 * table model. A new date leads to refresh, while the other filters lead to applyFilter, which
 * passes a filter to the model without reading the day again. Both take that filter from
 * chosenFilter, so the widgets themselves hold the filter state.
 */
#include "ui/RunHistoryPage.h"

#include "app/VemtoCore.h"
#include "store/StoreError.h"
#include "ui/CsvExport.h"
#include "ui/HistoryChart.h"
#include "ui/HistoryTableModel.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <set>

namespace vemto {

namespace {

// 已重发 + 等待 + 平台已重发 + 今天跳过 = 已定制; 失败 are among 等待.
const QStringList kSummaryTitles = {
    QStringLiteral("用户名"),   QStringLiteral("已定制"),   QStringLiteral("已重发"),
    QStringLiteral("失败"),     QStringLiteral("等待"),     QStringLiteral("平台已重发"),
    QStringLiteral("今天跳过"), QStringLiteral("下次时间"), QStringLiteral("下次信息")};

// Text that is no ISO date gives an invalid QDate rather than an error, and an invalid date equals
// no valid one.
QDate ParseDate(const std::string& text) {
    return QDate::fromString(QString::fromStdString(text), Qt::ISODate);
}

QLabel* Label(const char* text, QWidget* parent) {
    return new QLabel(QString::fromUtf8(text), parent);
}

} // namespace

// Every widget and the model get this page as ancestor, so Qt deletes them with it. The page stays
// empty until refresh is called, since building it reads no day.
RunHistoryPage::RunHistoryPage(PageContext context, QWidget* parent) : QWidget(parent), core_(context.core) {
    setObjectName(QStringLiteral("runHistoryPage"));
    model_ = new HistoryTableModel(this);
    chart_ = new HistoryChart(this);
    chart_->setObjectName(QStringLiteral("historyChart"));
    summary_ = new QTableWidget(0, static_cast<int>(kSummaryTitles.size()), this);
    summary_->setObjectName(QStringLiteral("accountSummary"));
    summary_->setHorizontalHeaderLabels(kSummaryTitles);
    summary_->verticalHeader()->hide();
    summary_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    summary_->setMaximumHeight(96);
    // The loop stops one short: with nine titles it sets columns 0 to 7, and the last one
    // stretches over the width that remains.
    for (int column = 0; column + 1 < summary_->columnCount(); ++column) {
        summary_->setColumnWidth(column, column == 0 ? 120 : 72);
    }
    summary_->horizontalHeader()->setStretchLastSection(true);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("historyTable"));
    table_->setModel(model_);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Fixed widths: sizing to contents would read every row of a long day.
    const std::pair<int, int> widths[] = {
        {HistoryTableModel::Time, 64},    {HistoryTableModel::User, 96},
        {HistoryTableModel::OfferId, 84}, {HistoryTableModel::PlannedTime, 64},
        {HistoryTableModel::Result, 48},  {HistoryTableModel::SecondsLate, 90}, // "14小时44分"
        {HistoryTableModel::Detail, 130}};
    for (const auto& [column, width] : widths) {
        table_->setColumnWidth(column, width);
    }
    // Title is the one column set here that has no entry in widths; it takes up whatever the fixed
    // columns leave.
    table_->horizontalHeader()->setSectionResizeMode(HistoryTableModel::Title, QHeaderView::Stretch);

    // Compact rows, and every height left over goes to the attempts: at the default window size
    // a dozen of them show, the chart and the summary keep their own height.
    const int rowHeight = table_->fontMetrics().lineSpacing() + 6;
    // The cast gives both list elements one type; a braced list of QTableWidget* and QTableView*
    // would not compile here.
    for (QTableView* view : {static_cast<QTableView*>(summary_), table_}) {
        view->verticalHeader()->setMinimumSectionSize(rowHeight);
        view->verticalHeader()->setDefaultSectionSize(rowHeight);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeFilterBar());
    layout->addWidget(chart_);
    layout->addWidget(summary_);
    layout->addWidget(table_, 1);
}

QWidget* RunHistoryPage::makeFilterBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    dateEdit_ = new QDateEdit(bar);
    dateEdit_->setObjectName(QStringLiteral("historyDate"));
    dateEdit_->setCalendarPopup(true);
    dateEdit_->calendarWidget()->setFirstDayOfWeek(Qt::Monday); // a Chinese calendar begins on 周一
    dateEdit_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dateEdit_->setDate(ParseDate(core_.today()));
    // Left empty until the first refresh fills it. Its index is then -1, which chosenFilter treats
    // like index 0: no account chosen.
    userFilter_ = new QComboBox(bar);
    userFilter_->setObjectName(QStringLiteral("historyUserFilter"));
    resultFilter_ = new QComboBox(bar);
    resultFilter_->setObjectName(QStringLiteral("historyResultFilter"));
    // The order is tied to kResults in chosenFilter: entry n here stands for kResults[n - 1], and
    // entry 0 for no restriction.
    resultFilter_->addItems(
        {QStringLiteral("全部"), QStringLiteral("已重发"), QStringLiteral("失败"), QStringLiteral("跳过")});
    containsEdit_ = new QLineEdit(bar);
    containsEdit_->setObjectName(QStringLiteral("historyContainsEdit"));
    excludesEdit_ = new QLineEdit(bar);
    excludesEdit_->setObjectName(QStringLiteral("historyExcludesEdit"));
    exportButton_ = new QPushButton(QStringLiteral("导出CSV"), bar);
    exportButton_->setObjectName(QStringLiteral("historyExportButton"));

    row->addWidget(Label("日期：", bar));
    row->addWidget(dateEdit_);
    row->addWidget(Label("用户名：", bar));
    row->addWidget(userFilter_);
    row->addWidget(Label("结果：", bar));
    row->addWidget(resultFilter_);
    row->addWidget(Label("包含：", bar));
    row->addWidget(containsEdit_);
    row->addWidget(Label("不包含：", bar));
    row->addWidget(excludesEdit_);
    row->addWidget(exportButton_);

    // Connected only after the initial date and the result entries are set, so that filling the
    // widgets does not start a refresh or a filter run while the page is still being built.
    connect(dateEdit_, &QDateEdit::dateChanged, this, &RunHistoryPage::refresh);
    connect(userFilter_, &QComboBox::currentIndexChanged, this, &RunHistoryPage::applyFilter);
    connect(resultFilter_, &QComboBox::currentIndexChanged, this, &RunHistoryPage::applyFilter);
    connect(containsEdit_, &QLineEdit::textChanged, this, &RunHistoryPage::applyFilter);
    connect(excludesEdit_, &QLineEdit::textChanged, this, &RunHistoryPage::applyFilter);
    connect(exportButton_, &QPushButton::clicked, this, &RunHistoryPage::exportCsv);
    return bar;
}

QDate RunHistoryPage::date() const {
    return dateEdit_->date();
}

// Asks the core for today on each call instead of keeping the date, so the answer for an unchanged
// page can turn false when the day changes.
bool RunHistoryPage::showsToday() const {
    return date() == ParseDate(core_.today());
}

// QDateEdit emits dateChanged only for a different date. The same date therefore needs a direct
// refresh, while a different one must not get a second, which would read the day twice.
void RunHistoryPage::showDate(const QDate& date) {
    if (date == dateEdit_->date()) {
        refresh();
    } else {
        dateEdit_->setDate(date); // refreshes
    }
}

// Without a store, or when reading fails, it returns before touching any widget, so the chart, the
// summary and the table keep matching each other.
void RunHistoryPage::refresh() {
    if (!core_.hasStore()) {
        return;
    }
    DayRecord record;
    try {
        record = core_.dayRecord(date().toString(Qt::ISODate).toStdString());
    } catch (const StoreError&) {
        return; // the store reports its errors where it is written; an unreadable day shows as it was
    }
    chart_->setCounts(record.hours);
    showSummary(record.accounts);
    // Must come before the next line for two reasons: it may reset the chosen account, which
    // chosenFilter then reads, and it needs the attempts before they are moved into the model.
    fillUserFilter(record.attempts);
    model_->fill(std::move(record.attempts), chosenFilter());
}

// The cells must keep the order of kSummaryTitles. setRowCount drops surplus rows of the previous
// day, and setItem deletes the item it replaces, as the table owns its items. An account with no
// next offer gets two blank cells.
void RunHistoryPage::showSummary(const std::vector<AccountDayStatus>& accounts) {
    summary_->setRowCount(static_cast<int>(accounts.size()));
    for (int row = 0; row < summary_->rowCount(); ++row) {
        const AccountDayStatus& account = accounts[static_cast<std::size_t>(row)];
        const QStringList cells = {QString::fromStdString(account.userName),
                                   QString::number(account.planned),
                                   QString::number(account.reposted),
                                   QString::number(account.failed),
                                   QString::number(account.waiting),
                                   QString::number(account.markedByMarketplace),
                                   QString::number(account.skippedToday),
                                   account.next ? QString::fromStdString(account.next->time) : QString(),
                                   account.next ? QString::fromStdString(account.next->title) : QString()};
        for (int column = 0; column < cells.size(); ++column) {
            summary_->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
    }
}

// Rebuilds the list from the day's attempts, each account once and in the set's order, and keeps
// the choice by name, since its index may shift. If "b" was chosen and the new day has only "a"
// and "c", findText gives -1 and the choice falls back to index 0, all accounts.
void RunHistoryPage::fillUserFilter(const std::vector<HistoryEntry>& attempts) {
    const QString chosen = userFilter_->currentIndex() > 0 ? userFilter_->currentText() : QString();
    std::set<std::string> users;
    for (const HistoryEntry& entry : attempts) {
        users.insert(entry.userName);
    }
    // clear and addItem change the current index. Unblocked, they would run applyFilter on a
    // half-filled list, against the attempts of the day shown before.
    const QSignalBlocker blocker(userFilter_);
    userFilter_->clear();
    userFilter_->addItem(QStringLiteral("全部"));
    for (const std::string& user : users) {
        userFilter_->addItem(QString::fromStdString(user));
    }
    userFilter_->setCurrentIndex(std::max(0, userFilter_->findText(chosen)));
}

// Index 0 leaves the account empty and the outcome at its default. Result index 2 gives
// kResults[1], Failed. Title texts are trimmed, so one of spaces alone counts as empty.
HistoryTableModel::Filter RunHistoryPage::chosenFilter() const {
    static constexpr RepostOutcome kResults[] = {RepostOutcome::Reposted, RepostOutcome::Failed,
                                                 RepostOutcome::Skipped};
    HistoryTableModel::Filter filter;
    filter.userName =
        userFilter_->currentIndex() > 0 ? userFilter_->currentText().toStdString() : std::string();
    filter.titleContains = containsEdit_->text().trimmed().toStdString();
    filter.titleExcludes = excludesEdit_->text().trimmed().toStdString();
    if (const int result = resultFilter_->currentIndex(); result > 0) {
        filter.outcome = kResults[result - 1];
    }
    return filter;
}

// Narrows the table only; the chart and the summary go on showing the whole day.
void RunHistoryPage::applyFilter() {
    model_->setFilter(chosenFilter());
}

// Passes every model column in its own order, whatever its width on screen, and proposes a file
// name that carries the chosen day.
bool RunHistoryPage::exportCsv() {
    std::vector<int> columns;
    for (int column = 0; column < HistoryTableModel::ColumnCount; ++column) {
        columns.push_back(column);
    }
    return ExportModelAsCsv(this, *model_, columns,
                            QStringLiteral("运行记录-%1.csv").arg(date().toString(Qt::ISODate)));
}

} // namespace vemto
