#include "ui/CSETTING.h"

#include "app/VemtoCore.h"
#include "ui/MessageBoxService.h"
#include "ui/QtUiPort.h"
#include "ui_CSETTING.h"

namespace vemto {

CSETTING::CSETTING(PageContext context, QWidget* parent)
    : QWidget(parent), context_(context), ui_(std::make_unique<Ui::CSETTING>()) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("settingsPage"));
    connect(ui_->addUserButton, &QPushButton::clicked, this, &CSETTING::addUserRequested);
    connect(ui_->deleteUserButton, &QPushButton::clicked, this, &CSETTING::deleteUser);
    connect(ui_->aboutButton, &QPushButton::clicked, this, &CSETTING::aboutRequested);
    QtUiPort& port = context_.port;
    connect(&port, &QtUiPort::accountLoadedInView, this, &CSETTING::listAccount, Qt::QueuedConnection);
    connect(&port, &QtUiPort::accountAddedInView, this, &CSETTING::listAccount);
}

CSETTING::~CSETTING() = default;

void CSETTING::listAccount(const QString& userName) {
    ui_->userList->addItem(userName);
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
        MessageBoxService::showMessage(window(), QStringLiteral("请选择要删除的用户"));
        return;
    }
    if (!MessageBoxService::askOkCancel(window(), QStringLiteral("确定要删除该用户以及用户的所有数据吗?"),
                                        QStringLiteral("确认"), QMessageBox::Information)) {
        return;
    }
    const QString userName = selected->text();
    delete ui_->userList->takeItem(ui_->userList->row(selected));
    const bool deleted = context_.core.deleteAccount(userName.toStdString());
    context_.port.accountDeleted(userName, deleted);
}

void CSETTING::setRunLocked(bool locked) {
    ui_->addUserButton->setEnabled(!locked);
    ui_->deleteUserButton->setEnabled(!locked);
}

} // namespace vemto
