#include "ui/CVemtoDlg.h"

#include "model/Settings.h"
#include "ui/ApplicationIcon.h"
#include "ui/CAboutDlg.h"
#include "ui/CDlgAddUser.h"
#include "ui/CDlgGetInfo.h"
#include "ui/CDlgTimeSetting.h"
#include "ui/CSETTING.h"
#include "ui/CTabSheet.h"
#include "ui/DayStatusText.h"
#include "ui/MessageBoxService.h"
#include "ui/PageContext.h"
#include "ui/RunHistoryPage.h"
#include "ui/TrayIcon.h"
#include "ui_CVemtoDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTimer>

namespace vemto {

namespace {

constexpr int kOfferListPage = 1;
constexpr int kRunHistoryPage = 3;
// The status line is read again at least this often (ticks of a second): the next repost moves on
// with the time even when nothing happens.
constexpr int kStatusRefreshTicks = 30;

} // namespace

QString ExitQuestion() {
    return QStringLiteral("退出后，今天还没发的计划信息不会再重发，直到再次打开 Vemto。\n是否要退出 Vemto？");
}

QString MainWindowCaption() {
    return QStringLiteral("Vemto维莫排名助手 V5.1.1，网址：") + QString::fromStdString(SupportSiteAddress());
}

CVemtoDlg::CVemtoDlg(Platform platform, VemtoCore::Files files, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::CVemtoDlg>()), port_(this),
      core_(port_, platform, std::move(files)),
      trayAvailable_([] { return QSystemTrayIcon::isSystemTrayAvailable(); }) {
    ui_->setupUi(this);
    // A fixed frame with minimise and maximise buttons; maximising changes nothing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(MainWindowCaption());
    setWindowIcon(ApplicationIcon());
    // The lines at the bottom keep their room whether or not they show, since the window's size is
    // fixed: a notice never squeezes a page, and a long line wraps instead of being cut.
    for (QLabel* line : {ui_->networkStatusLabel, ui_->dayStatusLabel}) {
        line->setWordWrap(true);
        line->setMinimumHeight(2 * line->fontMetrics().lineSpacing());
        QSizePolicy policy = line->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        line->setSizePolicy(policy);
    }
    ui_->networkStatusLabel->hide();
    ui_->powerOffLabel->hide();
    ui_->cancelPowerOffButton->hide();
    connect(ui_->cancelPowerOffButton, &QPushButton::clicked, this, &CVemtoDlg::cancelPowerOff);
    addPages();
    statusTimer_ = new QTimer(this);
    statusTimer_->setInterval(1000);
    connect(statusTimer_, &QTimer::timeout, this, &CVemtoDlg::onStatusTick);

    tray_ = new TrayIcon(*this);
    connectTray();
    connectPort();
    resize(sizeHint().expandedTo(QSize(800, 540)));
    setFixedSize(size());
    qApp->installEventFilter(this);
}

CVemtoDlg::~CVemtoDlg() {
    qApp->removeEventFilter(this);
    port_.releaseWaitingThreads();
    loader_.stop();
}

void CVemtoDlg::addPages() {
    const PageContext context{core_, port_};
    getInfo_ = new CDlgGetInfo(context);
    timeSetting_ = new CDlgTimeSetting(context);
    setting_ = new CSETTING(context);
    runHistory_ = new RunHistoryPage(context);
    ui_->tabSheet->addPage(QStringLiteral("获取信息"), getInfo_);
    ui_->tabSheet->addPage(QStringLiteral("定制时间"), timeSetting_);
    ui_->tabSheet->addPage(QStringLiteral("设置管理"), setting_);
    ui_->tabSheet->addPage(QStringLiteral("运行记录"), runHistory_);
    ui_->tabSheet->setCurrentIndex(0);
    connect(ui_->tabSheet, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == kRunHistoryPage && core_.ready()) {
            runHistory_->refresh();
            historyChanged_ = false;
        }
    });
    // A download keeps the pages as they are until it ends.
    connect(setting_, &CSETTING::addUserRequested, this, &CVemtoDlg::openAddUserDialog);
    connect(setting_, &CSETTING::changePasswordRequested, this, &CVemtoDlg::openChangePasswordDialog);
    connect(setting_, &CSETTING::aboutRequested, this, &CVemtoDlg::openAboutBox);
}

void CVemtoDlg::connectTray() {
    connect(tray_, &TrayIcon::showWindowRequested, this, &CVemtoDlg::showFromTray);
    connect(tray_, &TrayIcon::aboutRequested, this, &CVemtoDlg::openAboutBox);
    connect(tray_, &TrayIcon::runRequested, timeSetting_, &CDlgTimeSetting::startRun);
    connect(tray_, &TrayIcon::stopRequested, timeSetting_, &CDlgTimeSetting::stopRun);
    connect(tray_, &TrayIcon::cancelPowerOffRequested, this, &CVemtoDlg::cancelPowerOff);
    // Queued: the window comes back from the tray first, then asks whether to exit.
    connect(tray_, &TrayIcon::quitRequested, this, &QWidget::close, Qt::QueuedConnection);
}

void CVemtoDlg::connectPort() {
    connect(&port_, &QtUiPort::runLockChangedInView, this, &CVemtoDlg::setRunLocked, Qt::QueuedConnection);
    connect(&port_, &QtUiPort::accountLoadedInView, this, &CVemtoDlg::showLoadedAccount,
            Qt::QueuedConnection);
    connect(&port_, &QtUiPort::noticeInView, this, &CVemtoDlg::showNotice, Qt::QueuedConnection);
    connect(&port_, &QtUiPort::networkWaitChangedInView, this, &CVemtoDlg::showNetworkWait,
            Qt::QueuedConnection);
    connect(&port_, &QtUiPort::historyChangedInView, this, &CVemtoDlg::onHistoryChanged,
            Qt::QueuedConnection);
    connect(&port_, &QtUiPort::runFinishedInView, this, &CVemtoDlg::onRunFinished, Qt::QueuedConnection);
    connect(&port_, &QtUiPort::powerOffCountdownInView, this, &CVemtoDlg::showPowerOffCountdown,
            Qt::QueuedConnection);
    connect(&port_, &QtUiPort::powerOffCountdownEndedInView, this, &CVemtoDlg::endPowerOffCountdown,
            Qt::QueuedConnection);
    // What changes the day's figures besides the attempts themselves.
    const auto statusChanged = [this] {
        statusChanged_ = true;
    };
    connect(&port_, &QtUiPort::repostedMarksClearedInView, this, statusChanged, Qt::QueuedConnection);
    connect(&port_, &QtUiPort::downloadFinishedInView, this, statusChanged, Qt::QueuedConnection);
    connect(&port_, &QtUiPort::plannedTimesAppliedInView, this, statusChanged);
}

void CVemtoDlg::setTrayAvailability(std::function<bool()> available) {
    trayAvailable_ = std::move(available);
}

void CVemtoDlg::start() {
    // A second copy says so before any window of its own shows.
    if (!takeDatabase()) {
        shutDown(1);
        Q_EMIT startupFinished(false);
        return;
    }
    show();
    if (trayAvailable_()) {
        tray_->show();
    }
    // The window takes input at once and shows each account as it is loaded; only what changes
    // accounts, offers or options waits until all of them are in memory.
    setStartupLocked(true);
    loader_.start(
        this, [this](std::stop_token stop) { return core_.loadAtStartup(stop); },
        [this](VemtoCore::StartupOutcome outcome) { finishStartup(outcome); });
}

bool CVemtoDlg::takeDatabase() {
    // Two programs doing the daily work on one database would repost every offer twice. A missing
    // database is reported by the start-up itself.
    return core_.claimDailyWork();
}

void CVemtoDlg::finishStartup(VemtoCore::StartupOutcome outcome) {
    if (outcome != VemtoCore::StartupOutcome::Ready) {
        shutDown(1);
        Q_EMIT startupFinished(false);
        return;
    }
    setting_->setOptions(core_.options());
    setting_->showStoredRobots();
    setting_->showDailyRefresh();
    setting_->showCatchUpPace();
    showFirstAccount();
    setStartupLocked(false);
    refreshDayStatus();
    statusTimer_->start();
    if (core_.startBackgroundWork()) {
        openAddUserDialog();
    }
    Q_EMIT startupFinished(true);
}

void CVemtoDlg::setStartupLocked(bool locked) {
    setRunLocked(locked);
    setting_->setOptionsEnabled(!locked);
}

void CVemtoDlg::showLoadedAccount() {
    if (ended_ || anyAccountShown_) {
        return;
    }
    anyAccountShown_ = true;
    ui_->tabSheet->showPage(kOfferListPage);
}

void CVemtoDlg::showFirstAccount() {
    // The accounts are in the choosers already, each added as it was loaded. The first one's
    // offers are listed, so the list never opens empty after a restart.
    const std::vector<std::string> names = core_.accountNames();
    if (!names.empty()) {
        const QString name = QString::fromStdString(names.front());
        timeSetting_->showAccount(name);
        getInfo_->chooseAccount(name);
    }
}

void CVemtoDlg::setRunLocked(bool locked) {
    runLocked_ = locked;
    statusChanged_ = true;
    getInfo_->setRunLocked(locked);
    timeSetting_->setRunLocked(locked);
    setting_->setRunLocked(locked);
    tray_->setRunLocked(locked);
}

void CVemtoDlg::showNetworkWait(const QString& userName, bool waiting) {
    ui_->networkStatusLabel->setText(
        waiting ? QStringLiteral("正在等待网络连接，稍后重试登录用户：") + userName : QString());
    ui_->networkStatusLabel->setVisible(waiting);
}

void CVemtoDlg::showNotice(const QString& text) {
    // Background work reports here and in the tray, and never waits for a click. The tray shows
    // at most one message a minute: what comes sooner is summed up once the minute is over.
    ui_->networkStatusLabel->setText(text);
    ui_->networkStatusLabel->setVisible(true);
    tray_->showNotice(text);
}

void CVemtoDlg::refreshDayStatus() {
    statusChanged_ = false;
    ticksSinceStatus_ = 0;
    if (!core_.hasStore()) {
        return;
    }
    try {
        dayStatus_ = core_.dayStatus();
    } catch (const StoreError&) {
        return; // an unreadable history leaves the line as it was; store errors are told where they happen
    }
    ui_->dayStatusLabel->setText(StatusLine(*dayStatus_, runLocked_));
    tray_->setToolTip(TrayToolTip(*dayStatus_, runLocked_));
}

bool CVemtoDlg::nextRepostPassed() const {
    if (!dayStatus_ || !dayStatus_->total.next) {
        return false;
    }
    // HH:MM:SS texts sort as the times do.
    return core_.timeOfDay() > dayStatus_->total.next->time;
}

void CVemtoDlg::onHistoryChanged() {
    port_.takeHistoryChange();
    statusChanged_ = true;
    historyChanged_ = true;
}

void CVemtoDlg::onStatusTick() {
    if (ended_) {
        return;
    }
    if (statusChanged_ || ++ticksSinceStatus_ >= kStatusRefreshTicks || nextRepostPassed()) {
        refreshDayStatus();
    }
    if (historyChanged_ && ui_->tabSheet->currentIndex() == kRunHistoryPage && runHistory_->showsToday()) {
        historyChanged_ = false;
        runHistory_->refresh();
    }
    tray_->showDueNotices();
}

void CVemtoDlg::onRunFinished() {
    refreshDayStatus();
    if (dayStatus_) {
        tray_->showInformation(RunEndSummary(*dayStatus_));
    }
}

void CVemtoDlg::showPowerOffCountdown(int secondsLeft) {
    if (ended_) {
        return;
    }
    const QString text = QStringLiteral("%1 秒后关机").arg(secondsLeft);
    ui_->powerOffLabel->setText(text);
    ui_->powerOffLabel->show();
    ui_->cancelPowerOffButton->show();
    if (secondsLeft == PowerOffCountdown::kSeconds) {
        tray_->showInformation(text);
    }
    tray_->setPowerOffPending(true);
}

void CVemtoDlg::endPowerOffCountdown() {
    ui_->powerOffLabel->hide();
    ui_->cancelPowerOffButton->hide();
    tray_->setPowerOffPending(false);
}

void CVemtoDlg::cancelPowerOff() {
    core_.cancelPowerOff();
    endPowerOffCountdown(); // at once: the countdown's own word of its end follows
}

bool CVemtoDlg::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress) {
        core_.notePresence();
    }
    return QWidget::eventFilter(watched, event);
}

void CVemtoDlg::openAboutBox() {
    auto* about = new CAboutDlg(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

void CVemtoDlg::openAddUserDialog() {
    auto* dialog = new CDlgAddUser(PageContext{core_, port_}, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void CVemtoDlg::openChangePasswordDialog(const QString& userName) {
    auto* dialog = new CDlgAddUser(PageContext{core_, port_}, this, userName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void CVemtoDlg::showFromTray() {
    if (ended_) {
        return;
    }
    showNormal();
    raise();
    activateWindow();
}

void CVemtoDlg::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || ended_) {
        return;
    }
    if (windowState() & Qt::WindowMaximized) {
        QTimer::singleShot(0, this, [this] { setWindowState(windowState() & ~Qt::WindowMaximized); });
    }
    // Hide to the tray only where there is one; elsewhere the window stays minimised as usual,
    // so it can always be brought back.
    if ((windowState() & Qt::WindowMinimized) && trayAvailable_()) {
        QTimer::singleShot(0, this, [this] {
            if (windowState() & Qt::WindowMinimized) {
                hide();
                tray_->show();
            }
        });
    }
}

void CVemtoDlg::closeEvent(QCloseEvent* event) {
    if (ended_) {
        event->accept();
        return;
    }
    if (!MessageBoxService::askOkCancel(this, ExitQuestion(), QStringLiteral("退出确认"))) {
        event->ignore();
        return;
    }
    shutDown(0);
    event->accept();
}

void CVemtoDlg::endSession() {
    if (ended_) {
        return;
    }
    // A modal box of the window's own thread is still on the stack, and the code that opened it
    // goes on with the store when it closes: close the box and end once that code has unwound.
    if (MessageBoxService::modalBoxesOpen() > 0) {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
        QTimer::singleShot(10, this, &CVemtoDlg::endSession);
        return;
    }
    shutDown(0);
}

void CVemtoDlg::shutDown(int exitCode) {
    ended_ = true;
    statusTimer_->stop();
    // No background thread may wait for a box from here on: the GUI thread joins them below.
    port_.releaseWaitingThreads();
    loader_.stop();
    // An account being added goes on with the store: end it before the store closes.
    for (CDlgAddUser* dialog : findChildren<CDlgAddUser*>()) {
        delete dialog;
    }
    core_.shutDown(setting_->chosenOptions());
    tray_->hide();
    hide();
    Q_EMIT ended(exitCode);
}

} // namespace vemto
