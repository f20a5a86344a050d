/*
 * Edits the program's settings and the list of accounts. Daily refresh and catch-up pace are
 * stored as soon as their widgets change, so showing a stored value blocks their signals first;
 * the robot settings are stored only on a button press. The robot boxes never display stored
 * values: a masked hint stands in for them, and an empty box means "keep what is stored". The
 * three system options are only converted to and from check boxes here, and adding a user or
 * changing a password is passed on as a signal.
 */
#include "ui/CSETTING.h"

#include "app/AccountActions.h"
#include "app/VemtoCore.h"
#include "model/ChatRobots.h"
#include "store/StoreError.h"
#include "ui/MessageBoxService.h"
#include "ui/NumberSpinBox.h"
#include "ui/QtUiPort.h"
#include "ui_CSETTING.h"

#include <QSignalBlocker>
#include <QTime>

namespace vemto {

CSETTING::CSETTING(PageContext context, QWidget* parent)
    : QWidget(parent), context_(context), ui_(std::make_unique<Ui::CSETTING>()) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("settingsPage"));
    connect(ui_->addUserButton, &QPushButton::clicked, this, &CSETTING::addUserRequested);
    connect(ui_->changePasswordButton, &QPushButton::clicked, this, &CSETTING::changePassword);
    // clicked, not toggled: setOptions ticks the box from code without emitting clicked, so
    // loading the options does not raise the power-off question.
    connect(ui_->shutdownCheck, &QCheckBox::clicked, this, &CSETTING::confirmPowerOff);
    connect(ui_->deleteUserButton, &QPushButton::clicked, this, &CSETTING::deleteUser);
    connect(ui_->aboutButton, &QPushButton::clicked, this, &CSETTING::aboutRequested);
    connect(ui_->saveRobotsButton, &QPushButton::clicked, this, &CSETTING::saveRobots);
    connect(ui_->testRobotsButton, &QPushButton::clicked, this, &CSETTING::sendTestMessage);
    connect(ui_->clearRobotsButton, &QPushButton::clicked, this, &CSETTING::clearRobots);
    // toggled and timeChanged also fire on changes made by code, which is why showDailyRefresh has
    // to block both widgets.
    connect(ui_->refreshCheck, &QCheckBox::toggled, this, &CSETTING::saveDailyRefresh);
    connect(ui_->refreshTimeEdit, &QTimeEdit::timeChanged, this, &CSETTING::saveDailyRefresh);
    ui_->catchUpPaceSpin->setRange(0, CatchUpSetting::kLongestPaceSeconds);
    // Stored once the typing ends, never a part of the number typed on the way (7 of 70).
    ui_->catchUpPaceSpin->setKeyboardTracking(false);
    connect(ui_->catchUpPaceSpin, &QSpinBox::valueChanged, this, &CSETTING::saveCatchUpPace);
    // Tells the person that the typed number was refused and names the range. It reports only;
    // this handler stores nothing.
    connect(ui_->catchUpPaceSpin, &NumberSpinBox::outOfRangeTyped, this, [this](qlonglong typed) {
        MessageBoxService::showMessage(window(), QStringLiteral("补发间隔应为 0–%1 秒，输入的 %2 没有保存")
                                                     .arg(CatchUpSetting::kLongestPaceSeconds)
                                                     .arg(typed));
    });
    QtUiPort& port = context_.port;
    // The loaded event is queued to this thread, while the added one reaches the list at once when
    // emitted on this thread.
    connect(&port, &QtUiPort::accountLoadedInView, this, &CSETTING::listAccount, Qt::QueuedConnection);
    connect(&port, &QtUiPort::accountAddedInView, this, &CSETTING::listAccount);
}

CSETTING::~CSETTING() = default;

void CSETTING::listAccount(const QString& userName) {
    ui_->userList->addItem(userName);
}

void CSETTING::setOptions(const SystemOptions& options) {
    // Exactly 1 counts as on; 0 and every other number leave the box unticked.
    ui_->autorunCheck->setChecked(options.autorun == 1);
    ui_->shutdownCheck->setChecked(options.shutdown == 1);
    ui_->setTimeCheck->setChecked(options.settime == 1);
}

void CSETTING::setOptionsEnabled(bool enabled) {
    // Covers the settings themselves, not the account buttons, which setRunLocked handles
    // separately.
    for (QCheckBox* check : {ui_->autorunCheck, ui_->shutdownCheck, ui_->setTimeCheck, ui_->refreshCheck}) {
        check->setEnabled(enabled);
    }
    ui_->refreshTimeEdit->setEnabled(enabled);
    ui_->catchUpPaceSpin->setEnabled(enabled);
    ui_->robotGroup->setEnabled(enabled);
}

void CSETTING::showDailyRefresh() {
    DailyRefreshSetting setting;
    try {
        setting = context_.core.dailyRefreshSetting();
    } catch (const StoreError& error) {
        // After a failed read the widgets stay as they were, so the default setting is not shown
        // as if it were stored.
        MessageBoxService::showMessage(window(), QString::fromStdString(DatabaseErrorMessage(error)));
        return;
    }
    // Shown, not changed: nothing is stored for it.
    const QSignalBlocker checkBlocker(ui_->refreshCheck);
    const QSignalBlocker timeBlocker(ui_->refreshTimeEdit);
    ui_->refreshCheck->setChecked(setting.on);
    // The setting holds minutes since midnight: 510 becomes 510 / 60 = 8 and 510 % 60 = 30, so
    // 08:30.
    ui_->refreshTimeEdit->setTime(QTime(setting.minuteOfDay / 60, setting.minuteOfDay % 60));
}

void CSETTING::saveDailyRefresh() {
    const QTime time = ui_->refreshTimeEdit->time();
    // Switch and time are stored together whichever of them changed. 08:30 goes back to 8 * 60 +
    // 30 = 510; seconds are dropped.
    context_.core.saveDailyRefreshSetting({ui_->refreshCheck->isChecked(), time.hour() * 60 + time.minute()});
}

void CSETTING::showCatchUpPace() {
    CatchUpSetting setting;
    try {
        setting = context_.core.catchUpSetting();
    } catch (const StoreError&) {
        return; // the default stays shown; saving says what is wrong
    }
    // Without the blocker setValue would emit valueChanged, and saveCatchUpPace would write the
    // value just read back to the store.
    const QSignalBlocker blocker(ui_->catchUpPaceSpin);
    ui_->catchUpPaceSpin->setValue(setting.paceSeconds);
}

void CSETTING::saveCatchUpPace(int seconds) {
    context_.core.saveCatchUpSetting({seconds});
}

namespace {

// With nothing stored the hint is an example of the expected form; otherwise it is the masked
// text, so the full address or secret does not appear on the page.
QString RobotHint(const std::string& stored, const char* example) {
    return stored.empty() ? QString::fromUtf8(example)
                          : QStringLiteral("已设置：") + QString::fromStdString(MaskedSecret(stored));
}

// A box's text when something was typed, else what is stored.
std::string TypedOr(const QLineEdit& edit, const std::string& stored) {
    // Blanks alone count as nothing typed. Emptying a box therefore cannot delete a stored value;
    // clearRobots does that.
    const QString typed = edit.text().trimmed();
    return typed.isEmpty() ? stored : typed.toStdString();
}

} // namespace

void CSETTING::showStoredRobots() {
    ChatRobots robots;
    try {
        robots = context_.core.chatRobots();
    } catch (const StoreError&) {
        return; // the boxes keep their hints; saving says what is wrong
    }
    // The stored values go into the placeholders, not the texts. Were they set as texts, TypedOr
    // would take the masked form for new input and store it over the real value.
    ui_->dingTalkWebhookEdit->setPlaceholderText(
        RobotHint(robots.dingTalkWebhook, "https://oapi.dingtalk.com/robot/send?access_token=..."));
    ui_->dingTalkSecretEdit->setPlaceholderText(RobotHint(robots.dingTalkSecret, "SEC...（未加签则留空）"));
    ui_->weComWebhookEdit->setPlaceholderText(
        RobotHint(robots.weComWebhook, "https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=..."));
    for (QLineEdit* edit : {ui_->dingTalkWebhookEdit, ui_->dingTalkSecretEdit, ui_->weComWebhookEdit}) {
        // Clearing makes the new hints visible and marks each box as unchanged for the next save.
        edit->clear();
    }
}

bool CSETTING::saveRobots() {
    if (!storeTypedRobots()) {
        return false;
    }
    MessageBoxService::showMessage(window(), QStringLiteral("群机器人设置已保存，出错和每日汇总会发到群里"));
    return true;
}

bool CSETTING::storeTypedRobots() {
    ChatRobots robots;
    try {
        // Starts from the stored settings, so a box left empty keeps its value: typing only a new
        // secret leaves both webhooks as they are. If they cannot be read, nothing is saved.
        robots = context_.core.chatRobots();
    } catch (const StoreError& error) {
        MessageBoxService::showMessage(window(), QString::fromStdString(error.what()));
        return false;
    }
    robots.dingTalkWebhook = TypedOr(*ui_->dingTalkWebhookEdit, robots.dingTalkWebhook);
    robots.dingTalkSecret = TypedOr(*ui_->dingTalkSecretEdit, robots.dingTalkSecret);
    robots.weComWebhook = TypedOr(*ui_->weComWebhookEdit, robots.weComWebhook);
    if (!context_.core.saveChatRobots(robots)) {
        return false; // the message has been shown; the typed text stays for mending
    }
    showStoredRobots();
    return true;
}

void CSETTING::sendTestMessage() {
    // The typed values are stored first, because the test call takes no settings of its own. A
    // failed save ends the test before anything is sent.
    if (!storeTypedRobots()) {
        return;
    }
    // Disabled until the outcome handler below runs, so a second test cannot be started from the
    // button meanwhile.
    ui_->testRobotsButton->setEnabled(false);
    VemtoCore& core = context_.core;
    testMessage_.start(
        this,
        [&core](std::stop_token stop) -> QString {
            try {
                const RobotSendReport report = core.sendRobotTestMessage(stop);
                const QString lines = QString::fromStdString(RobotSendReportText(report));
                // The request to look into the group is added only when every robot took the
                // message; otherwise the report stands alone.
                return EveryRobotTookIt(report) ? lines + QStringLiteral("\n请到群里查看测试消息") : lines;
            } catch (const StoreError& error) {
                return QString::fromStdString(error.what());
            }
        },
        [this](const QString& outcome) {
            ui_->testRobotsButton->setEnabled(true);
            MessageBoxService::showMessage(window(), outcome);
        });
}

void CSETTING::clearRobots() {
    if (!MessageBoxService::askBeforeDeleting(
            window(),
            QStringLiteral(
                "将清除钉钉和企业微信群机器人的地址和密钥，之后不再向群里发通知。\n确定要清除吗？"))) {
        return;
    }
    // A default-constructed ChatRobots replaces all three values at once. On failure the hints
    // stay, since the stored settings are still those shown.
    if (context_.core.saveChatRobots({})) {
        showStoredRobots();
        MessageBoxService::showMessage(window(), QStringLiteral("已清除群机器人设置"));
    }
}

// The counterpart of setOptions: ticked boxes give 1, others 0, in the member order of
// SystemOptions.
SystemOptions CSETTING::chosenOptions() const {
    return {ui_->autorunCheck->isChecked() ? 1 : 0, ui_->shutdownCheck->isChecked() ? 1 : 0,
            ui_->setTimeCheck->isChecked() ? 1 : 0};
}

void CSETTING::deleteUser() {
    QListWidgetItem* selected = ui_->userList->currentItem();
    // The current item may exist without being selected, so both are tested before an account is
    // deleted.
    if (selected == nullptr || !selected->isSelected()) {
        MessageBoxService::showMessage(window(), QStringLiteral("请选择要删除的用户"));
        return;
    }
    const QString userName = selected->text();
    const std::string name = userName.toStdString();
    const std::optional<Account> account = context_.core.loadedAccount(name);
    // Counted before the deletion, because the question and the closing message both name it. An
    // account that is not loaded counts as 0 offers.
    const std::size_t count = account ? account->offers.size() : 0;
    if (!MessageBoxService::askBeforeDeleting(window(),
                                              QString::fromStdString(DeleteAccountQuestion(name, count)))) {
        return;
    }
    // takeItem hands the item over to the caller, who must delete it. selected is invalid from
    // here on, which is why the name was copied before.
    delete ui_->userList->takeItem(ui_->userList->row(selected));
    const bool deleted = context_.core.deleteAccount(name);
    // Reported in both cases with the result, so listeners can tell a deletion that failed from
    // one that worked.
    context_.port.accountDeleted(userName, deleted);
    if (deleted) {
        MessageBoxService::showMessage(window(), QString::fromStdString(AccountDeletedMessage(name, count)));
    }
}

void CSETTING::confirmPowerOff(bool turnedOn) {
    // Only switching on is questioned. Taking the tick back with setChecked emits no clicked
    // signal, so the question does not come up again.
    if (turnedOn && !MessageBoxService::askOkCancel(
                        window(),
                        QStringLiteral("打开后，每天所有计划信息处理完，倒数 60 "
                                       "秒后关闭这台电脑，倒数时可以取消（下次启动程序起生效）。\n"
                                       "确定要打开吗？"),
                        QStringLiteral("确认"), QMessageBox::Warning)) {
        ui_->shutdownCheck->setChecked(false);
    }
}

void CSETTING::changePassword() {
    QListWidgetItem* selected = ui_->userList->currentItem();
    if (selected == nullptr || !selected->isSelected()) {
        MessageBoxService::showMessage(window(), QString::fromUtf8(kChooseAccountForPasswordMessage));
        return;
    }
    // The page only names the account; whoever is connected to the signal carries out the change.
    Q_EMIT changePasswordRequested(selected->text());
}

void CSETTING::setRunLocked(bool locked) {
    // Accounts can be neither added nor deleted while a run is locked in; changing a password is
    // not restricted here.
    ui_->addUserButton->setEnabled(!locked);
    ui_->deleteUserButton->setEnabled(!locked);
}

} // namespace vemto
