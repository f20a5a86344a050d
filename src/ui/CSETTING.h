#pragma once

#include "store/SystemOptions.h"

#include <QWidget>
#include <memory>

class QListWidget;
class QCheckBox;

namespace Ui {
class CSETTING;
}

namespace vemto {

class CVemtoDlg;

// "设置管理": the accounts (add, delete) and the three software options, which are loaded at
// start-up and saved at exit.
class CSETTING : public QWidget {
    Q_OBJECT
public:
    explicit CSETTING(CVemtoDlg& main, QWidget* parent = nullptr);
    ~CSETTING() override;

    QListWidget& userList();
    QCheckBox& autorunCheck();
    QCheckBox& shutdownCheck();
    QCheckBox& setTimeCheck();

    void setOptions(const SystemOptions& options);
    SystemOptions chosenOptions() const;
    // The three options wait for their stored values while the start-up loads.
    void setOptionsEnabled(bool enabled);

    // "删除用户".
    void deleteUser();
    // A repost run locks "添加用户" and "删除用户" while it goes.
    void setRunLocked(bool locked);

private:
    CVemtoDlg& main_;
    std::unique_ptr<Ui::CSETTING> ui_;
};

} // namespace vemto
