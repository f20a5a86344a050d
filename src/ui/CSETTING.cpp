#include "ui/CSETTING.h"

#include "app/AccountActions.h"
#include "ui/CDlgTimeSetting.h"
#include "ui/CVemtoDlg.h"
#include "ui/MessageBoxService.h"
#include "ui_CSETTING.h"

namespace vemto {

CSETTING::CSETTING(CVemtoDlg& main, QWidget* parent)
    : QWidget(parent), main_(main), ui_(std::make_unique<Ui::CSETTING>()) {
    ui_->setupUi(this);
    connect(ui_->addUserButton, &QPushButton::clicked, &main_, &CVemtoDlg::openAddUserDialog);
    connect(ui_->deleteUserButton, &QPushButton::clicked, this, &CSETTING::deleteUser);
    connect(ui_->aboutButton, &QPushButton::clicked, &main_, &CVemtoDlg::openAboutBox);
}

CSETTING::~CSETTING() = default;

QListWidget& CSETTING::userList() {
    return *ui_->userList;
}

QCheckBox& CSETTING::autorunCheck() {
    return *ui_->autorunCheck;
}

QCheckBox& CSETTING::shutdownCheck() {
    return *ui_->shutdownCheck;
}

QCheckBox& CSETTING::setTimeCheck() {
    return *ui_->setTimeCheck;
}

void CSETTING::setOptions(const SystemOptions& options) {
    ui_->autorunCheck->setChecked(options.autorun == 1);
    ui_->shutdownCheck->setChecked(options.shutdown == 1);
    ui_->setTimeCheck->setChecked(options.settime == 1);
}

void CSETTING::setOptionsEnabled(bool enabled) {
    for (QCheckBox* check : {ui_->autorunCheck, ui_->shutdownCheck, ui_->setTimeCheck}) {
        check->setEnabled(enabled);
    }
}

SystemOptions CSETTING::chosenOptions() const {
    return {ui_->autorunCheck->isChecked() ? 1 : 0, ui_->shutdownCheck->isChecked() ? 1 : 0,
            ui_->setTimeCheck->isChecked() ? 1 : 0};
}

void CSETTING::deleteUser() {
    QListWidgetItem* selected = ui_->userList->currentItem();
    if (selected == nullptr || !selected->isSelected()) {
        MessageBoxService::showMessage(&main_, QStringLiteral("请选择要删除的用户"));
        return;
    }
    if (!MessageBoxService::askOkCancel(&main_, QStringLiteral("确定要删除该用户以及用户的所有数据吗?"),
                                        QStringLiteral("确认"), QMessageBox::Information)) {
        return;
    }
    const QString userName = selected->text();
    delete ui_->userList->takeItem(ui_->userList->row(selected));
    main_.removeAccountFromChoosers(userName);
    CDlgTimeSetting& offerList = main_.timeSettingPage();
    offerList.setCategories({});
    if (!main_.core().deleteAccount(userName.toStdString())) {
        return;
    }
    offerList.clearRows();
}

void CSETTING::setRunLocked(bool locked) {
    ui_->addUserButton->setEnabled(!locked);
    ui_->deleteUserButton->setEnabled(!locked);
}

} // namespace vemto
