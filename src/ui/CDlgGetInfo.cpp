#include "ui/CDlgGetInfo.h"

#include "app/AccountActions.h"
#include "ui/CDlgTimeSetting.h"
#include "ui/CTabSheet.h"
#include "ui/CVemtoDlg.h"
#include "ui/ChooserItems.h"
#include "ui/MessageBoxService.h"
#include "ui_CDlgGetInfo.h"

namespace vemto {

namespace {

constexpr int kOfferListPage = 1;

} // namespace

CDlgGetInfo::CDlgGetInfo(CVemtoDlg& main, QWidget* parent)
    : QWidget(parent), main_(main), ui_(std::make_unique<Ui::CDlgGetInfo>()) {
    ui_->setupUi(this);
    ui_->progressBar->setRange(0, 1);
    ui_->progressBar->setValue(0);
    connect(ui_->fetchButton, &QPushButton::clicked, this, &CDlgGetInfo::StartFetch);
    connect(ui_->updateButton, &QPushButton::clicked, this, &CDlgGetInfo::StartFetch);
    connect(ui_->clearButton, &QPushButton::clicked, this, &CDlgGetInfo::ClearAccountOffers);
    QtUiPort& port = main_.uiPort();
    connect(&port, &QtUiPort::downloadRangeInView, this, &CDlgGetInfo::onProgressRange, Qt::QueuedConnection);
    connect(&port, &QtUiPort::downloadStepInView, this, &CDlgGetInfo::onProgressStep, Qt::QueuedConnection);
    connect(&port, &QtUiPort::downloadFinishedInView, this, &CDlgGetInfo::onDownloadFinished,
            Qt::QueuedConnection);
}

CDlgGetInfo::~CDlgGetInfo() = default;

QComboBox& CDlgGetInfo::userCombo() {
    return *ui_->userCombo;
}

QProgressBar& CDlgGetInfo::progressBar() {
    return *ui_->progressBar;
}

void CDlgGetInfo::StartFetch() {
    if (ui_->userCombo->currentIndex() < 0) {
        MessageBoxService::showMessage(&main_, QStringLiteral("请选择当前要更新的用户名"));
        ui_->userCombo->setFocus();
        return;
    }
    // The account's stored offers stay until the new ones are all read and stored.
    position_ = main_.core().startDownload(ui_->userCombo->currentText().toStdString());
    if (!position_) {
        return;
    }
    ui_->progressBar->setRange(0, 1);
    ui_->progressBar->setValue(0);
    published_ = 0;
    downloading_ = true;
    main_.tabSheet().setEnabled(false);
    updateButtons();
}

void CDlgGetInfo::onProgressRange(int published) {
    published_ = published;
    ui_->progressBar->setRange(0, std::max(published, 1));
    ui_->progressBar->setValue(0);
}

void CDlgGetInfo::onProgressStep() {
    ui_->progressBar->setValue(std::min(ui_->progressBar->value() + 1, ui_->progressBar->maximum()));
}

void CDlgGetInfo::onDownloadFinished(int outcome) {
    main_.tabSheet().setEnabled(true);
    downloading_ = false;
    updateButtons();
    if (static_cast<DownloadOutcome>(outcome) == DownloadOutcome::Completed && position_) {
        completeDownload(*position_);
    } else if (static_cast<DownloadOutcome>(outcome) == DownloadOutcome::Incomplete) {
        MessageBoxService::showMessage(&main_, QString::fromUtf8(kDownloadIncompleteMessage));
    }
    position_.reset();
}

void CDlgGetInfo::completeDownload(std::size_t position) {
    Account account = main_.core().accountAt(position);
    CDlgTimeSetting& offerList = main_.timeSettingPage();
    offerList.FillOfferList(std::move(account.offers));
    ui_->progressBar->setValue(ui_->progressBar->maximum());
    main_.tabSheet().showPage(kOfferListPage);
    SelectFirst(offerList.userCombo(), QString::fromStdString(account.userName));
    offerList.setCategories(account.categories);
}

void CDlgGetInfo::ClearAccountOffers() {
    if (ui_->userCombo->currentIndex() < 0) {
        MessageBoxService::showMessage(&main_, QStringLiteral("请选择要删除的用户名"));
        ui_->userCombo->setFocus();
        return;
    }
    const std::string userName = ui_->userCombo->currentText().toStdString();
    const std::optional<Account> account = main_.core().loadedAccount(userName);
    const bool listedOffers = account && !account->offers.empty();
    if (!main_.core().clearAccountOffers(userName)) {
        return;
    }
    CDlgTimeSetting& offerList = main_.timeSettingPage();
    if (listedOffers) {
        offerList.clearRows();
    }
    ClearSelection(offerList.userCombo());
    offerList.setCategories({});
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
