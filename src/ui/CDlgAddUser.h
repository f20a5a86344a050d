#pragma once

#include "ui/BackgroundCall.h"
#include "ui/PageContext.h"

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgAddUser;
}

namespace vemto {

// "用户添加": takes a user name and password, signs the account in and adds it. Given the name of
// a stored account, it is "修改密码" instead: the name stays as it is, and the new password is
// checked by a sign-in the same way and stored; the account keeps its offers and plans.
class CDlgAddUser : public QDialog {
    Q_OBJECT
public:
    CDlgAddUser(PageContext context, QWidget* parent, const QString& passwordOf = {});
    ~CDlgAddUser() override;

    // "确定": the account is signed in on a thread of its own, so the window stays responsive
    // however slow the network; the dialog is busy (and cannot be closed) meanwhile. Closing the
    // window ends the sign-in.
    void addAccount();
    bool changesPassword() const { return !passwordOf_.isEmpty(); }
    bool isBusy() const { return adding_.running(); }

    void reject() override;

private:
    void finishAdding(bool added, const QString& userName);
    void setBusy(bool busy);

    PageContext context_;
    QString passwordOf_; // the account whose password is changed; empty when adding
    std::unique_ptr<Ui::CDlgAddUser> ui_;
    BackgroundCall adding_;
};

} // namespace vemto
