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

CDlgAddUser::~CDlgAddUser() = default;

void CDlgAddUser::addAccount() {
    // The texts are taken as they are, without trimming.
    const QString userName = ui_->userNameEdit->text();
    if (!AddAccount(main_.core(), userName.toStdString(), ui_->passwordEdit->text().toStdString())) {
        return;
    }
    main_.addAccountToChoosers(userName);
    accept();
}

} // namespace vemto
