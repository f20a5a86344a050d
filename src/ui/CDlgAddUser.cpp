#include "ui/CDlgAddUser.h"

#include "app/AccountActions.h"
#include "ui/ApplicationIcon.h"
#include "ui/CVemtoDlg.h"
#include "ui_CDlgAddUser.h"

namespace vemto {

CDlgAddUser::CDlgAddUser(CVemtoDlg& main)
    : QDialog(&main), main_(main), ui_(std::make_unique<Ui::CDlgAddUser>()) {
    ui_->setupUi(this);
    setWindowIcon(ApplicationIcon());
    connect(ui_->okButton, &QPushButton::clicked, this, &CDlgAddUser::addAccount);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgAddUser::~CDlgAddUser() {
    if (adding_.joinable()) {
        adding_.request_stop(); // ends the sign-in and releases a box it waits for
        adding_.join();
    }
}

void CDlgAddUser::addAccount() {
    if (isBusy()) {
        return;
    }
    // The texts are taken as they are, without trimming.
    const QString userName = ui_->userNameEdit->text();
    const std::string password = ui_->passwordEdit->text().toStdString();
    setBusy(true);
    adding_ = std::jthread([this, userName, password](std::stop_token stop) {
        const bool added = main_.core().addAccount(userName.toStdString(), password, stop);
        QMetaObject::invokeMethod(
            this, [this, added, userName] { finishAdding(added, userName); }, Qt::QueuedConnection);
    });
}

void CDlgAddUser::finishAdding(bool added, const QString& userName) {
    adding_.join();
    setBusy(false);
    if (added) {
        main_.accountAdded(userName);
        accept();
    }
}

void CDlgAddUser::setBusy(bool busy) {
    ui_->userNameEdit->setEnabled(!busy);
    ui_->passwordEdit->setEnabled(!busy);
    ui_->okButton->setEnabled(!busy);
    ui_->cancelButton->setEnabled(!busy);
    if (busy) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
}

void CDlgAddUser::reject() {
    if (!isBusy()) {
        QDialog::reject();
    }
}

} // namespace vemto
