#include "ui/CDlgGetInfo.h"

#include "app/AccountActions.h"
#include "app/VemtoCore.h"
#include "ui/ChooserItems.h"
#include "ui/MessageBoxService.h"
#include "ui/QtUiPort.h"
#include "ui_CDlgGetInfo.h"

#include <algorithm>
#include <utility>

namespace vemto {

namespace {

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
    const auto added = std::count_if(after.begin(), after.end(),
                                     [&](const std::string& gid) { return !before.contains(gid); });
    const auto removed = std::count_if(before.begin(), before.end(),
                                       [&](const std::string& gid) { return !after.contains(gid); });
    return QStringLiteral("获取完成：共 %1 条（新增 %2，下架 %3）").arg(after.size()).arg(added).arg(removed);
}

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
    SelectFirst(*ui_->userCombo, userName);
}

void CDlgGetInfo::listAccount(const QString& userName) {
    InsertSorted(*ui_->userCombo, userName);
}

void CDlgGetInfo::addAccount(const QString& userName) {
    listAccount(userName);
    // The only account: nothing to choose between, as at start-up.
    if (ui_->userCombo->count() == 1) {
        chooseAccount(userName);
    }
}

void CDlgGetInfo::removeAccount(const QString& userName) {
    RemoveFirst(*ui_->userCombo, userName);
}

void CDlgGetInfo::StartFetch() {
    if (ui_->userCombo->currentIndex() < 0) {
        MessageBoxService::showMessage(window(), QStringLiteral("请选择当前要更新的用户名"));
        ui_->userCombo->setFocus();
        return;
    }
    // The account's stored offers stay until the new ones are all read and stored.
    const QString userName = ui_->userCombo->currentText();
    std::set<std::string> gidsBefore = StoredGids(context_.core, userName.toStdString());
    if (!context_.core.startDownload(userName.toStdString(), context_.port)) {
        return;
    }
    gidsBefore_ = std::move(gidsBefore);
    ui_->progressBar->setRange(0, 1);
    ui_->progressBar->setValue(0);
    ui_->downloadStatusLabel->setText(QStringLiteral("正在登录…"));
    downloading_ = userName;
    updateButtons();
}

void CDlgGetInfo::onProgressRange(int published) {
    ui_->progressBar->setRange(0, std::max(published, 1));
    ui_->progressBar->setValue(0);
}

void CDlgGetInfo::onProgressStep() {
    ui_->progressBar->setValue(std::min(ui_->progressBar->value() + 1, ui_->progressBar->maximum()));
}

void CDlgGetInfo::onPageRead(int page, qulonglong offersRead) {
    ui_->downloadStatusLabel->setText(QStringLiteral("第 %1 页 · 已读取 %2 条").arg(page).arg(offersRead));
}

void CDlgGetInfo::cancelFetch() {
    if (downloading_) {
        ui_->cancelButton->setEnabled(false);
        ui_->downloadStatusLabel->setText(QStringLiteral("正在取消…"));
        context_.core.cancelDownload();
    }
}

QString CDlgGetInfo::downloadStatus() const {
    return ui_->downloadStatusLabel->text();
}

void CDlgGetInfo::onDownloadFinished(int outcome) {
    const std::optional<QString> userName = std::exchange(downloading_, std::nullopt);
    updateButtons();
    const auto ended = static_cast<DownloadOutcome>(outcome);
    if (ended == DownloadOutcome::Completed && userName) {
        ui_->progressBar->setValue(ui_->progressBar->maximum());
        ui_->downloadStatusLabel->setText(
            CompletedText(gidsBefore_, StoredGids(context_.core, userName->toStdString())));
        context_.port.accountOffersDownloaded(*userName);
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
    if (ui_->userCombo->currentIndex() < 0) {
        MessageBoxService::showMessage(window(), QStringLiteral("请选择要删除的用户名"));
        ui_->userCombo->setFocus();
        return;
    }
    const QString userName = ui_->userCombo->currentText();
    const std::string name = userName.toStdString();
    const std::optional<Account> account = context_.core.loadedAccount(name);
    const std::size_t count = account ? account->offers.size() : 0;
    if (!MessageBoxService::askBeforeDeleting(window(),
                                              QString::fromStdString(ClearOffersQuestion(name, count)))) {
        return;
    }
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
    const bool enabled = !downloading_ && !runLocked_;
    for (QPushButton* button : {ui_->fetchButton, ui_->updateButton, ui_->clearButton}) {
        button->setEnabled(enabled);
    }
    // The chooser names the account being downloaded while the download goes.
    ui_->userCombo->setEnabled(!downloading_);
    ui_->cancelButton->setEnabled(downloading_.has_value());
}

} // namespace vemto
