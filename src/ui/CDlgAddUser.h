#pragma once

#include <QDialog>
#include <memory>
#include <thread>

namespace Ui {
class CDlgAddUser;
}

namespace vemto {

class CVemtoDlg;

// "用户添加": takes a user name and password, signs the account in and adds it.
class CDlgAddUser : public QDialog {
    Q_OBJECT
public:
    explicit CDlgAddUser(CVemtoDlg& main);
    ~CDlgAddUser() override;

    // "确定": the account is signed in on a thread of its own, so the window stays responsive
    // however slow the network; the dialog is busy (and cannot be closed) meanwhile.
    void addAccount();
    bool isBusy() const { return adding_.joinable(); }

    void reject() override;

private:
    void finishAdding(bool added, const QString& userName);
    void setBusy(bool busy);

    CVemtoDlg& main_;
    std::unique_ptr<Ui::CDlgAddUser> ui_;
    std::jthread adding_;
};

} // namespace vemto
