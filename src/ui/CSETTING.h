#pragma once

#include "store/SystemOptions.h"
#include "ui/PageContext.h"

#include <QWidget>
#include <memory>

namespace Ui {
class CSETTING;
}

namespace vemto {

// "设置管理": the accounts (add, delete) and the three software options, which are loaded at
// start-up and saved at exit.
class CSETTING : public QWidget {
    Q_OBJECT
public:
    explicit CSETTING(PageContext context, QWidget* parent = nullptr);
    ~CSETTING() override;

    void setOptions(const SystemOptions& options);
    SystemOptions chosenOptions() const;
    // The three options wait for their stored values while the start-up loads.
    void setOptionsEnabled(bool enabled);

    // "删除用户".
    void deleteUser();
    // A repost run locks "添加用户" and "删除用户" while it goes.
    void setRunLocked(bool locked);

Q_SIGNALS:
    // "添加用户" and "关于": the window opens the add dialog and the About box.
    void addUserRequested();
    void aboutRequested();

private:
    // Accounts are listed in the order they were loaded or added.
    void listAccount(const QString& userName);

    PageContext context_;
    std::unique_ptr<Ui::CSETTING> ui_;
};

} // namespace vemto
