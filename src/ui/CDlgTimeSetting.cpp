/*
 * Shows the offers in a table and lets the person filter, plan, run, repost and export them. The
 * choosers and the search fetch offers from the core and pass them to showRows, which refills the
 * model and both counts; the planning dialogs ask the page for its scope, and the resulting times
 * come back through the port. Events that may come from a run are queued to this thread. Two
 * flags, runLocked_ and immediateRepostGoing_, together decide whether planning, running and
 * reposting are open.
 */
#include "ui/CDlgTimeSetting.h"

#include "app/VemtoCore.h"
#include "run/ImmediateRepost.h"
#include "ui/CDlgSimpleSet.h"
#include "ui/CDlgTimeSet.h"
#include "ui/ChooserItems.h"
#include "ui/CsvExport.h"
#include "ui/MessageBoxService.h"
#include "ui/OfferTableModel.h"
#include "ui/QtUiPort.h"
#include "ui_CDlgTimeSetting.h"

#include <QHeaderView>
#include <QMenu>
#include <algorithm>

namespace vemto {

namespace {

std::size_t CountReposted(const std::vector<OfferRecord>& offers) {
    return static_cast<std::size_t>(
        std::count_if(offers.begin(), offers.end(), [](const OfferRecord& o) { return o.reposted; }));
}

// Returns nullopt when nothing is chosen, which the core's queries receive as "no such filter",
// distinct from a chosen entry whose text is empty.
std::optional<std::string> ChosenText(const QComboBox& combo) {
    if (combo.currentIndex() < 0) {
        return std::nullopt;
    }
    return combo.currentText().toStdString();
}

} // namespace

CDlgTimeSetting::CDlgTimeSetting(PageContext context, QWidget* parent)
    : QWidget(parent), context_(context), ui_(std::make_unique<Ui::CDlgTimeSetting>()),
      model_(new OfferTableModel(this)), contextMenu_(new QMenu(this)), exportMenu_(new QMenu(this)) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("offerListPage"));
    QTableView& table = *ui_->offerTable;
    table.setModel(model_);
    table.verticalHeader()->hide();
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 6);
    // Widths by column position, starting at column 0. The title column's width is overridden
    // below, where it is set to stretch.
    const int widths[] = {60, 80, 100, 100, 100, 80};
    for (int column = 0; column < static_cast<int>(std::size(widths)); ++column) {
        table.setColumnWidth(column, widths[column]);
    }
    // Hidden columns stay in the model, so exportCsv can still write the offer id although the
    // table never shows it.
    table.setColumnHidden(OfferTableModel::OfferId, true);
    table.setColumnHidden(OfferTableModel::RepostUrl, true);
    // The titles are the longest texts: their column takes the width the others leave.
    table.horizontalHeader()->setStretchLastSection(false);
    table.horizontalHeader()->setSectionResizeMode(OfferTableModel::Title, QHeaderView::Stretch);
    ui_->offerCountEdit->setText(QStringLiteral("0"));
    ui_->repostedCountEdit->setText(QStringLiteral("0"));

    contextMenu_->setObjectName(QStringLiteral("offerContextMenu"));
    QAction* repostNow = contextMenu_->addAction(QStringLiteral("立即重发选中信息"));
    repostNow->setObjectName(QStringLiteral("repostNowAction"));
    contextMenu_->addSeparator();
    QAction* simpleSet = contextMenu_->addAction(QStringLiteral("简单设置选中信息"));
    simpleSet->setObjectName(QStringLiteral("simpleSetAction"));
    contextMenu_->addSeparator();
    QAction* exportList = contextMenu_->addAction(QStringLiteral("导出列表为CSV..."));
    exportList->setObjectName(QStringLiteral("exportCsvAction"));
    // While a run goes (most of the day) the list can still be exported.
    exportMenu_->setObjectName(QStringLiteral("offerExportMenu"));
    // The same action sits in both menus, so its single triggered connection below serves either
    // one.
    exportMenu_->addAction(exportList);
    connect(repostNow, &QAction::triggered, this, &CDlgTimeSetting::repostSelectedNow);
    connect(simpleSet, &QAction::triggered, this, &CDlgTimeSetting::openSimpleSet);
    connect(exportList, &QAction::triggered, this, &CDlgTimeSetting::exportCsv);
    // Qt emits this signal only while the table's context menu policy is Qt::CustomContextMenu.
    connect(&table, &QWidget::customContextMenuRequested, this, &CDlgTimeSetting::showContextMenu);

    // currentIndexChanged also fires when code changes the index, not just on a click, unless
    // signals are blocked. Code that touches the choosers has to expect chooseUser and
    // chooseCategory to run and replace the rows.
    connect(ui_->userCombo, &QComboBox::currentIndexChanged, this, &CDlgTimeSetting::chooseUser);
    connect(ui_->categoryCombo, &QComboBox::currentIndexChanged, this, &CDlgTimeSetting::chooseCategory);
    connect(ui_->searchButton, &QPushButton::clicked, this, &CDlgTimeSetting::search);
    connect(ui_->showAllButton, &QPushButton::clicked, this, &CDlgTimeSetting::showAll);
    connect(ui_->planButton, &QPushButton::clicked, this, &CDlgTimeSetting::openTimeSet);
    connect(ui_->runButton, &QPushButton::clicked, this, &CDlgTimeSetting::startRun);
    connect(ui_->stopButton, &QPushButton::clicked, this, &CDlgTimeSetting::stopRun);
    // The counts are redrawn when the model reports its marks as shown, so markReposted only has
    // to raise the number.
    connect(model_, &OfferTableModel::marksShown, this, &CDlgTimeSetting::showCounts);
    connectPort();
}

CDlgTimeSetting::~CDlgTimeSetting() = default;

void CDlgTimeSetting::connectPort() {
    // Queued slots run later, from this thread's event loop, so the sender does not wait for the
    // table and queued events from one thread keep their order. The connections without a type run
    // at once when the signal is emitted on this thread.
    QtUiPort& port = context_.port;
    connect(&port, &QtUiPort::offerRepostedInView, this, &CDlgTimeSetting::markReposted,
            Qt::QueuedConnection);
    connect(&port, &QtUiPort::repostedMarksClearedInView, this, &CDlgTimeSetting::clearRepostedMarks,
            Qt::QueuedConnection);
    connect(&port, &QtUiPort::offerRepostedNowInView, this, &CDlgTimeSetting::markRepostedNow,
            Qt::QueuedConnection);
    connect(&port, &QtUiPort::immediateRepostFinishedInView, this, &CDlgTimeSetting::immediateRepostFinished,
            Qt::QueuedConnection);
    // Plans are applied on this thread: the rows show the new times before the dialog closes.
    connect(&port, &QtUiPort::plannedTimesAppliedInView, this, &CDlgTimeSetting::showPlannedTimes);
    connect(&port, &QtUiPort::accountLoadedInView, this, &CDlgTimeSetting::listAccount, Qt::QueuedConnection);
    connect(&port, &QtUiPort::accountAddedInView, this, &CDlgTimeSetting::addAccount);
    connect(&port, &QtUiPort::accountDeletedInView, this, &CDlgTimeSetting::removeAccount);
    connect(&port, &QtUiPort::accountOffersClearedInView, this, &CDlgTimeSetting::accountOffersCleared);
    connect(&port, &QtUiPort::accountOffersDownloadedInView, this, &CDlgTimeSetting::showAccount);
}

void CDlgTimeSetting::showAccount(const QString& userName) {
    // An account that is not loaded becomes an empty one: the list, the counts and the categories
    // are emptied instead of keeping another user's data. Only the offers are moved out, so
    // account.categories is still valid further down.
    Account account = context_.core.loadedAccount(userName.toStdString()).value_or(Account{});
    showRows(std::move(account.offers));
    SelectFirst(*ui_->userCombo, userName);
    setCategories(account.categories);
}

void CDlgTimeSetting::listAccount(const QString& userName) {
    InsertSorted(*ui_->userCombo, userName);
}

void CDlgTimeSetting::addAccount(const QString& userName) {
    listAccount(userName);
    // The only account: nothing to choose between, as at start-up.
    if (ui_->userCombo->count() == 1) {
        showAccount(userName);
    }
}

void CDlgTimeSetting::removeAccount(const QString& userName, bool deleted) {
    // The name leaves the chooser and the categories are emptied whether or not the deletion
    // succeeded; the explicit clearing of the rows depends on deleted.
    RemoveFirst(*ui_->userCombo, userName);
    setCategories({});
    if (deleted) {
        clearRows();
    }
}

void CDlgTimeSetting::accountOffersCleared(const QString& /*userName*/, bool hadOffers) {
    // hadOffers decides only about the rows. The user stays in the chooser, merely unselected,
    // because the account itself still exists.
    if (hadOffers) {
        clearRows();
    }
    ClearSelection(*ui_->userCombo);
    setCategories({});
}

void CDlgTimeSetting::showRows(std::vector<OfferRecord> offers) {
    // Both counts must be taken before the move: afterwards offers no longer holds the list.
    shownCount_ = offers.size();
    repostedCount_ = CountReposted(offers);
    model_->fill(std::move(offers));
    showCounts();
}

void CDlgTimeSetting::showCounts() {
    ui_->offerCountEdit->setText(QString::number(shownCount_));
    ui_->repostedCountEdit->setText(QString::number(repostedCount_));
}

void CDlgTimeSetting::clearRows() {
    model_->clear();
}

void CDlgTimeSetting::setCategories(const std::vector<std::string>& categories) {
    QStringList texts;
    for (const std::string& category : categories) {
        texts.append(QString::fromStdString(category));
    }
    // The category chooser is rebuilt as a whole, so an empty vector leaves it with no entries.
    SetItems(*ui_->categoryCombo, texts);
}

bool CDlgTimeSetting::byCategoryChecked() const {
    return ui_->byCategoryCheck->isChecked();
}

void CDlgTimeSetting::focusOfferList() {
    ui_->offerTable->setFocus();
}

void CDlgTimeSetting::chooseUser() {
    // A category belongs to the user chosen before, so it is dropped first; otherwise it could be
    // combined with the new user.
    ClearSelection(*ui_->categoryCombo);
    const auto chosen = ChosenText(*ui_->userCombo);
    if (!chosen) {
        return;
    }
    // The user's offers as they are held in memory.
    std::optional<Account> account = context_.core.loadedAccount(*chosen);
    if (!account) {
        return;
    }
    setCategories(account->categories);
    showRows(std::move(account->offers));
}

void CDlgTimeSetting::chooseCategory() {
    // Rows and offer count are reset before the query. No category, a store error and an empty
    // result therefore all end with an empty list and a shown count of 0, never with rows of the
    // previous category.
    model_->clear();
    shownCount_ = 0;
    ui_->offerCountEdit->setText(QStringLiteral("0"));
    const auto category = ChosenText(*ui_->categoryCombo);
    if (!category) {
        return;
    }
    std::vector<OfferRecord> offers;
    try {
        // With no user chosen the second argument is nullopt, and the query is not tied to one
        // account.
        offers = context_.core.categoryOffers(*category, ChosenText(*ui_->userCombo));
    } catch (const StoreError& error) {
        MessageBoxService::showMessage(window(), QString::fromUtf8(error.what()));
        return;
    }
    if (!offers.empty()) {
        showRows(std::move(offers));
    }
}

void CDlgTimeSetting::showAll() {
    // Every offer: a search text left in its box would read as applied.
    ui_->containsEdit->clear();
    ui_->excludesEdit->clear();
    // Both choosers are reset before the rows are loaded: their change signals can clear or refill
    // the table, so the full list has to come last.
    ClearSelection(*ui_->userCombo);
    SetItems(*ui_->categoryCombo, {});
    model_->clear(); // the old rows go before the new ones are made: one list in memory, not two
    showRows(context_.core.everyOffer());
}

void CDlgTimeSetting::search() {
    // Surrounding blanks are dropped before the filter is built, so a box holding only spaces
    // filters like an empty one.
    const QString contains = ui_->containsEdit->text().trimmed();
    const QString excludes = ui_->excludesEdit->text().trimmed();
    model_->clear();
    std::vector<OfferRecord> found;
    const OfferFilter filter{ChosenText(*ui_->userCombo), ChosenText(*ui_->categoryCombo),
                             contains.toStdString(), excludes.toStdString()};
    try {
        found = context_.core.findOffers(filter);
    } catch (const StoreError& error) {
        // No return here: found is still empty, so the code below shows an empty list with both
        // counts at 0 and keeps the search texts.
        MessageBoxService::showMessage(window(), QString::fromStdString(DatabaseErrorMessage(error)));
    }
    // Search results show the stored planned time unchanged, an empty one included.
    showRows(std::move(found));
    // Puts the trimmed texts back, so the boxes show exactly what was searched for.
    ui_->containsEdit->setText(contains);
    ui_->excludesEdit->setText(excludes);
}

void CDlgTimeSetting::openTimeSet() {
    // The actions check the flags themselves, as they can be called by other means than the
    // buttons that updateLocks disables.
    if (runLocked_ || immediateRepostGoing_) {
        return;
    }
    // Taken once here and kept for the dialog: finish() reads it through onlySelectedValue(), so
    // one plan works with one answer.
    onlySelected_ = ui_->onlySelectedCheck->isChecked();
    auto* dialog = new CDlgTimeSet(context_.core, *this);
    // open() returns at once, so the dialog outlives this method and deletes itself when closed.
    // That is why no pointer to it is kept.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

namespace {

// Builds the question from the forecast. With passed = 10 and fitToday = 7 it says that 7 can be
// sent today and the other 3 will not be; with fitToday = 10 it says that all fit. A pace of 0 is
// worded as one after another without a pause.
QString PassedTimesQuestion(const CatchUpForecast& forecast, int paceSeconds) {
    const QString pace = paceSeconds > 0 ? QStringLiteral("每个用户每 %1 秒补发一条").arg(paceSeconds)
                                         : QStringLiteral("每个用户逐条连续补发");
    // The pace is never quickened: what the rest of the day cannot take is said here.
    const QString fit = forecast.fitToday >= forecast.passed
                            ? QStringLiteral("，今天能全部补发")
                            : QStringLiteral("，今天只能补发其中 %1 条，其余 %2 条今天不再发送")
                                  .arg(forecast.fitToday)
                                  .arg(forecast.passed - forecast.fitToday);
    return QStringLiteral("今天已有 %1 条计划时间已过：\n\n立即补发：%2%3（可在“设置管理”中修改间隔）\n"
                          "今天跳过：这些信息今天不再重发，明天按计划时间照常重发")
        .arg(forecast.passed)
        .arg(pace, fit);
}

} // namespace

void CDlgTimeSetting::startRun() {
    if (runLocked_ || immediateRepostGoing_) {
        return;
    }
    // Offers whose time has passed would all be due at once: the person says how to treat them.
    VemtoCore::PassedTimes passedTimes = VemtoCore::PassedTimes::CatchUp;
    try {
        if (const CatchUpForecast forecast = context_.core.catchUpForecast(); forecast.passed > 0) {
            const int pace = context_.core.catchUpSetting().paceSeconds;
            const auto answer =
                MessageBoxService::askTwoWays(window(), PassedTimesQuestion(forecast, pace),
                                              QStringLiteral("立即补发"), QStringLiteral("今天跳过"));
            // Cancel gives up the start altogether; it is not a third way of treating the passed
            // offers.
            if (answer == MessageBoxService::Answer::Cancel) {
                return;
            }
            if (answer == MessageBoxService::Answer::Other) {
                passedTimes = VemtoCore::PassedTimes::SkipToday;
            }
        }
    } catch (const StoreError& error) {
        MessageBoxService::showMessage(window(), QString::fromStdString(DatabaseErrorMessage(error)));
        return;
    }
    context_.core.startRun(passedTimes);
}

void CDlgTimeSetting::stopRun() {
    context_.core.stopRun();
}

bool CDlgTimeSetting::showContextMenu(const QPoint& position) {
    // A scroll area reports the position in the coordinates of its viewport, not of the table with
    // its header, so the viewport has to do the mapping.
    const QPoint at = ui_->offerTable->viewport()->mapToGlobal(position);
    if (runLocked_ || immediateRepostGoing_ || selectedRows().empty()) {
        // popup() does not block, and the return value tells which menu was opened, not what was
        // picked.
        exportMenu_->popup(at);
        return false;
    }
    contextMenu_->popup(at);
    return true;
}

bool CDlgTimeSetting::exportCsv() {
    // The list gives the columns of the CSV and their order, independent of the widths and hidden
    // columns of the table.
    return ExportModelAsCsv(this, *model_,
                            {OfferTableModel::Number, OfferTableModel::OfferId, OfferTableModel::Title,
                             OfferTableModel::PlannedTime, OfferTableModel::Status, OfferTableModel::Category,
                             OfferTableModel::User},
                            QStringLiteral("信息列表.csv"));
}

void CDlgTimeSetting::repostSelectedNow() {
    if (runLocked_ || immediateRepostGoing_) {
        return;
    }
    // The selection is taken now; the rows change as each offer is done.
    std::vector<SelectedOffer> selection;
    for (const std::size_t row : selectedRows()) {
        // The reference is good only until the model is refilled, so the needed fields go into a
        // SelectedOffer. The row number goes along as a hint that markRepostedNow checks again
        // later.
        const OfferRecord& offer = model_->offer(static_cast<int>(row));
        selection.push_back({static_cast<int>(row), offer.gid, offer.uname.str(), offer.repostUrl(),
                             offer.reposted, offer.gname.str(), offer.sendTime.str()});
    }
    // all_of is true for an empty selection, hence the separate emptiness test before the message.
    // A mixed selection goes on with its already reposted offers still in it, each carrying its
    // reposted flag.
    const bool allReposted = std::all_of(selection.begin(), selection.end(),
                                         [](const SelectedOffer& offer) { return offer.reposted; });
    if (!selection.empty() && allReposted) {
        // Each offer goes once a day: say so rather than do nothing without a word.
        MessageBoxService::showMessage(window(),
                                       QStringLiteral("选中的信息今天都已重发过，每条信息每天只重发一次"));
        return;
    }
    // The lock is set only if the core really started. immediateRepostFinished is what releases
    // it, so setting it after a refused start would leave the buttons disabled.
    if (!selection.empty() && context_.core.startImmediateRepost(std::move(selection), context_.port)) {
        immediateRepostGoing_ = true;
        updateLocks();
    }
}

void CDlgTimeSetting::openSimpleSet() {
    if (runLocked_ || immediateRepostGoing_) {
        return;
    }
    auto* dialog = new CDlgSimpleSet(context_.core, *this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void CDlgTimeSetting::setRunLocked(bool locked) {
    runLocked_ = locked;
    updateLocks();
}

// Derives the buttons from both flags instead of switching them directly. If a run ends while an
// immediate repost is still going, setRunLocked(false) leaves them disabled until
// immediateRepostFinished arrives.
void CDlgTimeSetting::updateLocks() {
    const bool free = !runLocked_ && !immediateRepostGoing_;
    ui_->runButton->setEnabled(free);
    ui_->planButton->setEnabled(free);
}

void CDlgTimeSetting::markReposted(const QString& gid, const QString& userName) {
    // The gid is looked up together with the user name, so the mark goes to that account's row. An
    // offer that is not in the present list changes neither a row nor the count.
    const auto row = model_->findOffer(gid.toStdString(), userName.toStdString());
    if (!row) {
        return;
    }
    model_->setReposted(*row, true);
    ++repostedCount_; // shown with the marks (marksShown)
}

void CDlgTimeSetting::markRepostedNow(int row, const QString& gid) {
    // The list may have been refilled since the selection was taken: mark the row only while it
    // still shows the offer, else the first row that does. The count rose with the offer's mark
    // (markReposted, told before this), and a repost by hand shows it at once.
    const std::string id = gid.toStdString();
    std::optional<int> shown;
    // The range check must come first, because model_->offer(row) is read only for a row that
    // exists. If the list was refilled and row 5 now shows another gid, the search by id takes
    // over; if that finds nothing, no mark is set.
    if (row >= 0 && row < model_->rowCount() && model_->offer(row).gid == id) {
        shown = row;
    } else {
        shown = model_->findOffer(id);
    }
    if (shown) {
        model_->setReposted(*shown, true);
    }
    showCounts();
}

void CDlgTimeSetting::clearRepostedMarks() {
    model_->clearRepostedMarks();
    // Set to zero rather than recounted, as no row carries a mark after the line above.
    repostedCount_ = 0;
    showCounts();
}

void CDlgTimeSetting::immediateRepostFinished() {
    // Clears only its own flag; the buttons stay disabled if a run holds the other one.
    immediateRepostGoing_ = false;
    updateLocks();
}

std::vector<std::size_t> CDlgTimeSetting::selectedRows() const {
    std::vector<std::size_t> rows;
    // Qt lists a row here only when all its columns are selected, and promises no order. The sort
    // makes the order that of the table: rows picked as 4, 1, 3 come back as 1, 3, 4.
    for (const QModelIndex& index : ui_->offerTable->selectionModel()->selectedRows()) {
        rows.push_back(static_cast<std::size_t>(index.row()));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Collects each offer as a pair of gid and user name, in table order for both scopes. With
// onlySelected and no selection the result is empty; it does not fall back to every row.
std::vector<OfferRef> CDlgTimeSetting::offersInScope(bool onlySelected) const {
    std::vector<OfferRef> scope;
    const auto add = [&](int row) {
        const OfferRecord& offer = model_->offer(row);
        scope.push_back({offer.gid, offer.uname.str()});
    };
    if (onlySelected) {
        for (const std::size_t row : selectedRows()) {
            add(static_cast<int>(row));
        }
    } else {
        scope.reserve(static_cast<std::size_t>(model_->rowCount()));
        for (int row = 0; row < model_->rowCount(); ++row) {
            add(row);
        }
    }
    return scope;
}

void CDlgTimeSetting::showPlannedTimes(const Plan& plan, bool relistEveryOffer) {
    if (relistEveryOffer) {
        // Relisting replaces whatever filter was showing by all offers and renews both counts. The
        // other path only writes times into the present rows, so selection scope and counts are
        // left alone.
        showRows(context_.core.everyOffer());
        return;
    }
    model_->setPlannedTimes(plan);
}

} // namespace vemto
