/*
 * Takes a name and password and hands them to the core on a background thread, either to add an
 * account or, when passwordOf_ is set, to change the password of a stored one. addAccount marks
 * the dialog busy and starts adding_; finishAdding runs back on the GUI thread, frees the controls
 * and closes the dialog on success. While the call runs, a second OK and reject() do nothing.
 */
#include "ui/CDlgAddUser.h"

#include "app/VemtoCore.h"
#include "ui/ApplicationIcon.h"
#include "ui/QtUiPort.h"
#include "ui_CDlgAddUser.h"

namespace vemto {

CDlgAddUser::CDlgAddUser(PageContext context, QWidget* parent, const QString& passwordOf)
    : QDialog(parent), context_(context), passwordOf_(passwordOf), ui_(std::make_unique<Ui::CDlgAddUser>()) {
    ui_->setupUi(this);
    setWindowIcon(ApplicationIcon());
    if (changesPassword()) {
        setObjectName(QStringLiteral("changePasswordDialog"));
        setWindowTitle(QStringLiteral("修改密码"));
        ui_->userNameEdit->setText(passwordOf_);
        ui_->userNameEdit->setReadOnly(true);
        ui_->passwordEdit->setFocus();
    }
    connect(ui_->okButton, &QPushButton::clicked, this, &CDlgAddUser::addAccount);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The sign-in still going is stopped (its stop releases a box it waits for) with adding_.
CDlgAddUser::~CDlgAddUser() = default;

void CDlgAddUser::addAccount() {
    if (isBusy()) {
        return;
    }
    // The core trims the name; the list shows it as stored.
    const QString userName = ui_->userNameEdit->text().trimmed();
    const std::string password = ui_->passwordEdit->text().toStdString();
    setBusy(true);
    // The work gets the core by reference and copies of the texts, so the thread touches no
    // widget.
    VemtoCore& core = context_.core;
    adding_.start(
        this,
        [&core, name = userName.toStdString(), password, change = changesPassword()](std::stop_token stop) {
            return change ? core.changePassword(name, password, stop) : core.addAccount(name, password, stop);
        },
        [this, userName](bool added) { finishAdding(added, userName); });
}

void CDlgAddUser::finishAdding(bool added, const QString& userName) {
    setBusy(false);
    // On failure the dialog stays open with its input, ready for another try.
    if (added) {
        if (!changesPassword()) {
            context_.port.accountAdded(userName);
        }
        accept();
    }
}

void CDlgAddUser::setBusy(bool busy) {
    ui_->userNameEdit->setEnabled(!busy && !changesPassword());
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
    // Escape and the window's close button end up here too, so neither can close a busy dialog.
    if (!isBusy()) {
        QDialog::reject();
    }
}

} // namespace vemto
