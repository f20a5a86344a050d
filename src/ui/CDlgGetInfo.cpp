/*
 * Drives the download of published offers for one account or for a series of all listed accounts,
 * and clears an account's stored offers. StartFetch picks the path; startAccountDownload asks the
 * core to begin and remembers the account in downloading_. Progress and the end come back as
 * signals of the port, which update the bar and the status text. onDownloadFinished then either
 * closes a single download or records a line and lets continueSeries take the next account. What
 * is enabled follows from downloading_, series_ and runLocked_.
 */
#include "ui/CDlgGetInfo.h"

#include "app/AccountActions.h"
#include "app/VemtoCore.h"
#include "ui/ChooserItems.h"
#include "ui/MessageBoxService.h"
#include "ui/QtUiPort.h"
#include "ui_CDlgGetInfo.h"
#include "web/MarketplaceEndpoints.h"

#include <QSignalBlocker>
#include <algorithm>
#include <utility>

namespace vemto {

namespace {

// The list pages of published offers, kOfferPageSize a page.
qlonglong PageCount(int published) {
    // Rounds up in whole numbers: were a page 50 offers, 101 would give (101 + 49) / 50 = 3 and 0
    // would give 0. Widening first keeps a count near the int limit from overflowing.
    return (qlonglong{published} + kOfferPageSize - 1) / kOfferPageSize;
}

} // namespace

namespace {

// A gid that occurs twice counts once, and an account that is not loaded gives an empty set.
std::set<std::string> StoredGids(VemtoCore& core, const std::string& userName) {
    std::set<std::string> gids;
    if (const std::optional<Account> account = core.loadedAccount(userName)) {
        for (const OfferRecord& offer : account->offers) {
            gids.insert(offer.gid);
        }
    }
    return gids;
}

// "获取完成：共 N 条（新增 x，下架 y）"
QString CompletedText(const std::set<std::string>& before, const std::set<std::string>& after) {
    // Two set differences: before {a, b} and after {b, c, d} give a total of 3, with 2 added and 1
    // removed. An offer that keeps its gid counts as neither, even if its content changed.
    const auto added = std::count_if(after.begin(), after.end(),
                                     [&](const std::string& gid) { return !before.contains(gid); });
    const auto removed = std::count_if(before.begin(), before.end(),
                                       [&](const std::string& gid) { return !after.contains(gid); });
    return QStringLiteral("获取完成：共 %1 条（新增 %2，下架 %3）").arg(after.size()).arg(added).arg(removed);
}

// Why an account of a "全部用户" series kept its stored offers; its own box (if any) has said more.
QString UnfinishedReason(DownloadOutcome outcome) {
    switch (outcome) {
    case DownloadOutcome::SignInFailed:
        return QStringLiteral("登录失败");
    case DownloadOutcome::SignInRefused:
        return QStringLiteral("用户名密码验证失败");
    case DownloadOutcome::CountUnreadable:
        return QStringLiteral("读取已发布信息数量失败");
    case DownloadOutcome::Incomplete:
        return QStringLiteral("下载的信息少于已发布的数量");
    case DownloadOutcome::EmptyDeclined:
        return QStringLiteral("平台上没有在售信息，未清空");
    case DownloadOutcome::StoreFailed:
        return QStringLiteral("保存失败");
    // SeriesLine words Completed and Stopped itself, so neither reaches this switch from there.
    default:
        return {};
    }
}

QString SeriesLine(const QString& userName, DownloadOutcome outcome, const QString& completed) {
    if (outcome == DownloadOutcome::Completed) {
        return userName + QLatin1Char(' ') + completed;
    }
    if (outcome == DownloadOutcome::Stopped) {
        return userName + QStringLiteral(" 已取消获取，本地信息保持不变");
    }
    return userName + QStringLiteral(" 获取未完成（%1），本地信息保持不变").arg(UnfinishedReason(outcome));
}

// The first entry of the account chooser, marked so that an account of that name stays apart.
const QString kAllAccounts = QStringLiteral("全部用户");
// Kept as item data. An entry without data reads as 0, so the tag, not the text, decides what
// counts as the leading entry.
constexpr int kAllAccountsTag = 1;

} // namespace

CDlgGetInfo::CDlgGetInfo(PageContext context, QWidget* parent)
    : QWidget(parent), context_(context), ui_(std::make_unique<Ui::CDlgGetInfo>()) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("fetchPage"));
    ui_->progressBar->setRange(0, 1);
    ui_->progressBar->setValue(0);
    connect(ui_->fetchButton, &QPushButton::clicked, this, &CDlgGetInfo::StartFetch);
    connect(ui_->updateButton, &QPushButton::clicked, this, &CDlgGetInfo::StartFetch);
    connect(ui_->clearButton, &QPushButton::clicked, this, &CDlgGetInfo::ClearAccountOffers);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &CDlgGetInfo::cancelFetch);
    connectPort();
}

CDlgGetInfo::~CDlgGetInfo() = default;

void CDlgGetInfo::connectPort() {
    QtUiPort& port = context_.port;
    // The queued slots run later from the event loop, not inside the emit. Added and deleted
    // accounts use the default connection, which runs at once when the signal is emitted on this
    // object's thread.
    connect(&port, &QtUiPort::downloadRangeInView, this, &CDlgGetInfo::onProgressRange, Qt::QueuedConnection);
    connect(&port, &QtUiPort::downloadStepInView, this, &CDlgGetInfo::onProgressStep, Qt::QueuedConnection);
    connect(&port, &QtUiPort::downloadPageInView, this, &CDlgGetInfo::onPageRead, Qt::QueuedConnection);
    connect(&port, &QtUiPort::downloadFinishedInView, this, &CDlgGetInfo::onDownloadFinished,
            Qt::QueuedConnection);
    connect(&port, &QtUiPort::accountLoadedInView, this, &CDlgGetInfo::listAccount, Qt::QueuedConnection);
    connect(&port, &QtUiPort::accountAddedInView, this, &CDlgGetInfo::addAccount);
    connect(&port, &QtUiPort::accountDeletedInView, this, &CDlgGetInfo::removeAccount);
}

void CDlgGetInfo::chooseAccount(const QString& userName) {
    SelectFirst(*ui_->userCombo, userName, leadingEntries());
}

// The result, 0 or 1, is also the index of the first real account, which is how the loop in
// listedAccounts uses it.
int CDlgGetInfo::leadingEntries() const {
    const QComboBox& combo = *ui_->userCombo;
    return combo.count() > 0 && combo.itemData(0).toInt() == kAllAccountsTag ? 1 : 0;
}

bool CDlgGetInfo::allAccountsChosen() const {
    return leadingEntries() == 1 && ui_->userCombo->currentIndex() == 0;
}

QStringList CDlgGetInfo::listedAccounts() const {
    QStringList accounts;
    for (int i = leadingEntries(); i < ui_->userCombo->count(); ++i) {
        accounts.append(ui_->userCombo->itemText(i));
    }
    return accounts;
}

void CDlgGetInfo::listAccount(const QString& userName) {
    QComboBox& combo = *ui_->userCombo;
    if (leadingEntries() == 0) {
        // The insertion moves every index up by one, so a selection at 2 is set to 3, without
        // signals because the chosen account is the same. Qt selects the first item put into an
        // empty combo box by itself; setting -1 again undoes that.
        const QSignalBlocker blocker(&combo);
        const int selected = combo.currentIndex();
        combo.insertItem(0, kAllAccounts, kAllAccountsTag);
        combo.setCurrentIndex(selected < 0 ? -1 : selected + 1);
    }
    InsertSorted(combo, userName, leadingEntries());
}

void CDlgGetInfo::addAccount(const QString& userName) {
    listAccount(userName);
    // The only account: nothing to choose between, as at start-up.
    if (listedAccounts().size() == 1) {
        chooseAccount(userName);
    }
}

void CDlgGetInfo::removeAccount(const QString& userName) {
    QComboBox& combo = *ui_->userCombo;
    RemoveFirst(combo, userName, leadingEntries());
    if (leadingEntries() == 1 && combo.count() == 1) {
        const QSignalBlocker blocker(&combo);
        combo.clear(); // "全部用户" without an account
        combo.setCurrentIndex(-1);
    }
}

void CDlgGetInfo::StartFetch() {
    if (ui_->userCombo->currentIndex() < 0) {
        MessageBoxService::showMessage(window(), QStringLiteral("请选择当前要更新的用户名"));
        ui_->userCombo->setFocus();
        return;
    }
    // Must come before currentText() is taken as a user name: the leading entry has a text too,
    // but no account.
    if (allAccountsChosen()) {
        startSeries();
        return;
    }
    startAccountDownload(ui_->userCombo->currentText());
}

bool CDlgGetInfo::startAccountDownload(const QString& userName) {
    // The account's stored offers stay until the new ones are all read and stored.
    std::set<std::string> gidsBefore = StoredGids(context_.core, userName.toStdString());
    if (!context_.core.startDownload(userName.toStdString(), context_.port)) {
        return false;
    }
    gidsBefore_ = std::move(gidsBefore);
    ui_->progressBar->setRange(0, 1);
    ui_->progressBar->setValue(0);
    // Set before the two calls below: showProgress puts this name first in a series, and
    // updateButtons reads it as busy.
    downloading_ = userName;
    published_ = 0;
    showProgress(QStringLiteral("正在登录…"));
    updateButtons();
    return true;
}

void CDlgGetInfo::startSeries() {
    series_.start(listedAccounts());
    continueSeries();
}

void CDlgGetInfo::continueSeries() {
    // Passes over accounts the core does not start, with a line recorded for each, and leaves as
    // soon as one download is under way. onDownloadFinished calls this method again for the next
    // one.
    while (const std::optional<QString> next = series_.takeNext()) {
        if (startAccountDownload(*next)) {
            return;
        }
        series_.record(*next + QStringLiteral(" 未能开始获取"));
    }
    ui_->downloadStatusLabel->setText(series_.finish());
    updateButtons();
}

void CDlgGetInfo::showProgress(const QString& text) {
    // In a series, account "ann" as the second of five gives "ann（2/5）· " before the text.
    if (series_.active() && downloading_) {
        ui_->downloadStatusLabel->setText(QStringLiteral("%1（%2/%3）· %4")
                                              .arg(*downloading_)
                                              .arg(series_.position())
                                              .arg(series_.total())
                                              .arg(text));
        return;
    }
    ui_->downloadStatusLabel->setText(text);
}

void CDlgGetInfo::onProgressRange(int published) {
    // With nothing published the range becomes 0 to 1. A range of 0 to 0 would make Qt show a
    // moving busy bar.
    ui_->progressBar->setRange(0, std::max(published, 1));
    ui_->progressBar->setValue(0);
    // Signed in and counted: the sign-in is over, the first page is on its way.
    published_ = published;
    showProgress(
        QStringLiteral("已登录，共 %1 条 · 正在读取第 1 / %2 页").arg(published).arg(PageCount(published)));
}

void CDlgGetInfo::onProgressStep() {
    // Further steps after the maximum leave the bar full.
    ui_->progressBar->setValue(std::min(ui_->progressBar->value() + 1, ui_->progressBar->maximum()));
}

void CDlgGetInfo::onPageRead(int page, qulonglong offersRead) {
    showProgress(QStringLiteral("第 %1 / %2 页 · 已读取 %3 / %4 条")
                     .arg(page)
                     .arg(PageCount(published_))
                     .arg(offersRead)
                     .arg(published_));
}

void CDlgGetInfo::cancelFetch() {
    // This only asks for the end: downloading_ stays set, and the page busy, until
    // onDownloadFinished runs. The series is cancelled as well, so that this end does not lead to
    // another account.
    if (downloading_) {
        series_.cancel();
        ui_->cancelButton->setEnabled(false);
        showProgress(QStringLiteral("正在取消…"));
        context_.core.cancelDownload();
    }
}

QString CDlgGetInfo::downloadStatus() const {
    return ui_->downloadStatusLabel->text();
}

void CDlgGetInfo::onDownloadFinished(int outcome) {
    // Emptied before anything else, because updateButtons reads it as busy and continueSeries may
    // set it to the next account.
    const std::optional<QString> userName = std::exchange(downloading_, std::nullopt);
    const auto ended = static_cast<DownloadOutcome>(outcome);
    QString completed;
    if (ended == DownloadOutcome::Completed && userName) {
        ui_->progressBar->setValue(ui_->progressBar->maximum());
        // gidsBefore_ has to be used here: continueSeries below overwrites it when the next
        // account starts.
        completed = CompletedText(gidsBefore_, StoredGids(context_.core, userName->toStdString()));
        context_.port.accountOffersDownloaded(*userName);
    }
    // Within a series the outcome becomes a recorded line, and the box for an incomplete download
    // further down is not shown, so it cannot hold up the remaining accounts.
    if (series_.active()) {
        series_.record(SeriesLine(userName.value_or(series_.current()), ended, completed));
        continueSeries();
        return;
    }
    updateButtons();
    if (ended == DownloadOutcome::Completed) {
        ui_->downloadStatusLabel->setText(completed);
        return;
    }
    ui_->downloadStatusLabel->setText(ended == DownloadOutcome::Stopped
                                          ? QStringLiteral("已取消获取，本地信息保持不变")
                                          : QStringLiteral("获取未完成，本地信息保持不变"));
    if (ended == DownloadOutcome::Incomplete) {
        MessageBoxService::showMessage(window(), QString::fromUtf8(kDownloadIncompleteMessage));
    }
}

void CDlgGetInfo::ClearAccountOffers() {
    // Clearing works on one account at a time, so the entry for all accounts is turned down like
    // an empty choice.
    if (ui_->userCombo->currentIndex() < 0 || allAccountsChosen()) {
        MessageBoxService::showMessage(window(), QStringLiteral("请选择要删除的用户名"));
        ui_->userCombo->setFocus();
        return;
    }
    const QString userName = ui_->userCombo->currentText();
    const std::string name = userName.toStdString();
    const std::optional<Account> account = context_.core.loadedAccount(name);
    // Counted before the clearing, as the question, the signal and the closing message all use the
    // number. An account that is not loaded counts as 0.
    const std::size_t count = account ? account->offers.size() : 0;
    if (!MessageBoxService::askBeforeDeleting(window(),
                                              QString::fromStdString(ClearOffersQuestion(name, count)))) {
        return;
    }
    // Only a success reported by the core is announced to the port and the user.
    if (context_.core.clearAccountOffers(name)) {
        context_.port.accountOffersCleared(userName, count > 0);
        MessageBoxService::showMessage(window(), QString::fromStdString(OffersClearedMessage(name, count)));
    }
}

void CDlgGetInfo::setRunLocked(bool locked) {
    runLocked_ = locked;
    updateButtons();
}

void CDlgGetInfo::updateButtons() {
    // An active series counts as busy between two accounts too, when downloading_ is empty. A run
    // lock alone disables the three buttons but leaves the chooser usable.
    const bool busy = downloading_.has_value() || series_.active();
    const bool enabled = !busy && !runLocked_;
    for (QPushButton* button : {ui_->fetchButton, ui_->updateButton, ui_->clearButton}) {
        button->setEnabled(enabled);
    }
    // The chooser names the account being downloaded while the download goes.
    ui_->userCombo->setEnabled(!busy);
    ui_->cancelButton->setEnabled(busy);
}

} // namespace vemto
