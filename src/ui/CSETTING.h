#pragma once

#include "store/SystemOptions.h"
#include "ui/BackgroundCall.h"
#include "ui/PageContext.h"

#include <QWidget>
#include <memory>

namespace Ui {
class CSETTING;
}

namespace vemto {

// "设置管理": the accounts (add, delete), the three software options, which are loaded at
// start-up and saved at exit, and the group-chat robots, saved when "保存" is pressed.
class CSETTING : public QWidget {
    Q_OBJECT
public:
    explicit CSETTING(PageContext context, QWidget* parent = nullptr);
    ~CSETTING() override;

    void setOptions(const SystemOptions& options);
    SystemOptions chosenOptions() const;
    // The three options and the robots wait for their stored values while the start-up loads.
    void setOptionsEnabled(bool enabled);
    // Shows which robots are stored (masked, in the boxes' grey hints); the boxes stay empty.
    void showStoredRobots();
    // Shows the stored daily refresh; a change of its box or time is stored at once.
    void showDailyRefresh();
    // Shows the stored catch-up pace; a change is stored at once.
    void showCatchUpPace();

    // "保存": the robots typed in replace the stored ones (an empty box keeps its robot).
    bool saveRobots();
    // "发送测试消息": sends from a thread of its own and says how it went.
    void sendTestMessage();
    // "清除": removes every robot after a question.
    void clearRobots();

    // "删除用户".
    void deleteUser();
    // "修改密码": asks the window for the dialog of the selected account.
    void changePassword();
    // Turning "执行完任务自动关机" on asks first: it powers the computer off every day.
    void confirmPowerOff(bool turnedOn);
    // A repost run locks "添加用户" and "删除用户" while it goes.
    void setRunLocked(bool locked);

Q_SIGNALS:
    // "添加用户" and "关于": the window opens the add dialog and the About box.
    void addUserRequested();
    void changePasswordRequested(const QString& userName);
    void aboutRequested();

private:
    // Stores the daily refresh as the box and the time show it.
    void saveDailyRefresh();
    void saveCatchUpPace(int seconds);
    // Stores what the robots' boxes hold (an empty box keeps its robot); false when refused.
    bool storeTypedRobots();
    // Accounts are listed in the order they were loaded or added.
    void listAccount(const QString& userName);

    PageContext context_;
    std::unique_ptr<Ui::CSETTING> ui_;
    BackgroundCall testMessage_;
};

} // namespace vemto
