#pragma once

#include <QDialog>
#include <memory>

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

    // "确定".
    void addAccount();

private:
    CVemtoDlg& main_;
    std::unique_ptr<Ui::CDlgAddUser> ui_;
};

} // namespace vemto
