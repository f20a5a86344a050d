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

CDlgGetInfo::CDlgGetInfo(PageContext context, QWidget* parent)
    : QWidget(parent), context_(context), ui_(std::make_unique<Ui::CDlgGetInfo>()) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("fetchPage"));
    ui_->progressBar->setRange(0, 1);
    ui_->progressBar->setValue(0);
    connect(ui_->fetchButton, &QPushButton::clicked, this, &CDlgGetInfo::StartFetch);
    connect(ui_->updateButton, &QPushButton::clicked, this, &CDlgGetInfo::StartFetch);
    connect(ui_->clearButton, &QPushButton::clicked, this, &CDlgGetInfo::ClearAccountOffers);
    connectPort();
}

CDlgGetInfo::~CDlgGetInfo() = default;

void CDlgGetInfo::connectPort() {
    QtUiPort& port = context_.port;
    connect(&port, &QtUiPort::downloadRangeInView, this, &CDlgGetInfo::onProgressRange, Qt::QueuedConnection);
    connect(&port, &QtUiPort::downloadStepInView, this, &CDlgGetInfo::onProgressStep, Qt::QueuedConnection);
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
    if (!context_.core.startDownload(userName.toStdString(), context_.port)) {
        return;
    }
    ui_->progressBar->setRange(0, 1);
    ui_->progressBar->setValue(0);
    downloading_ = userName;
    Q_EMIT downloadGoingChanged(true);
    updateButtons();
}

void CDlgGetInfo::onProgressRange(int published) {
    ui_->progressBar->setRange(0, std::max(published, 1));
    ui_->progressBar->setValue(0);
}

void CDlgGetInfo::onProgressStep() {
    ui_->progressBar->setValue(std::min(ui_->progressBar->value() + 1, ui_->progressBar->maximum()));
}

void CDlgGetInfo::onDownloadFinished(int outcome) {
    const std::optional<QString> userName = std::exchange(downloading_, std::nullopt);
    Q_EMIT downloadGoingChanged(false);
    updateButtons();
    if (static_cast<DownloadOutcome>(outcome) == DownloadOutcome::Completed && userName) {
        ui_->progressBar->setValue(ui_->progressBar->maximum());
        context_.port.accountOffersDownloaded(*userName);
    } else if (static_cast<DownloadOutcome>(outcome) == DownloadOutcome::Incomplete) {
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
}

} // namespace vemto
