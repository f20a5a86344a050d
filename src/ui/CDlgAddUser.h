#pragma once

#include "ui/BackgroundCall.h"
#include "ui/PageContext.h"

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgAddUser;
}

namespace vemto {

// "用户添加": takes a user name and password, signs the account in and adds it.
class CDlgAddUser : public QDialog {
    Q_OBJECT
public:
    CDlgAddUser(PageContext context, QWidget* parent);
    ~CDlgAddUser() override;

    // "确定": the account is signed in on a thread of its own, so the window stays responsive
    // however slow the network; the dialog is busy (and cannot be closed) meanwhile. Closing the
    // window ends the sign-in.
    void addAccount();
    bool isBusy() const { return adding_.running(); }

    void reject() override;

private:
    void finishAdding(bool added, const QString& userName);
    void setBusy(bool busy);

    PageContext context_;
    std::unique_ptr<Ui::CDlgAddUser> ui_;
    BackgroundCall adding_;
};

} // namespace vemto
