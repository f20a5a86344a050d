#pragma once

#include "app/VemtoCore.h"
#include "ui/NoticeThrottle.h"
#include "ui/QtUiPort.h"

#include <QSystemTrayIcon>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QLabel;
class QMenu;
class QTimer;

namespace Ui {
class CVemtoDlg;
}

namespace vemto {

class CDlgGetInfo;
class CDlgTimeSetting;
class CSETTING;
class CTabSheet;
class RunHistoryPage;

// The main window: the tab sheet with its four pages, the day's status line, the tray icon, the
// start-up and the exit.
// It owns the core (accounts, store, run, daily reset) for the whole life of the program.
class CVemtoDlg : public QWidget {
    Q_OBJECT
public:
    CVemtoDlg(Platform platform, VemtoCore::Files files, QWidget* parent = nullptr);
    ~CVemtoDlg() override;

    // Shows the window and the tray icon and starts the start-up: the database is taken for this
    // program alone (another Vemto using it ends this one), the accounts are signed in and loaded
    // on a background thread (the window shows a wait for the network as a status), then the
    // choosers are filled and the background work starts. startupFinished tells the end.
    void start();
    // The session ends (log-out, termination): shuts down without asking, then ended(0). A modal
    // box that the window's own thread waits for is closed first, and the shut-down follows
    // once the code that asked for it has gone on.
    void endSession();
    bool hasEnded() const { return ended_; }

    VemtoCore& core() { return core_; }
    QtUiPort& uiPort() { return port_; }
    CTabSheet& tabSheet();
    CDlgGetInfo& getInfoPage() { return *getInfo_; }
    CDlgTimeSetting& timeSettingPage() { return *timeSetting_; }
    CSETTING& settingPage() { return *setting_; }
    RunHistoryPage& runHistoryPage() { return *runHistory_; }
    QLabel& dayStatusLabel();
    // Reads where the day stands and shows it in the status line and the tray's tooltip.
    void refreshDayStatus();
    QSystemTrayIcon& trayIcon() { return *tray_; }
    QMenu& trayMenu() { return *trayMenu_; }

    // Whether the desktop has a system tray; minimising hides the window only where it has.
    void setTrayAvailability(std::function<bool()> available);

    // The three account choosers: the settings page's list (in order of addition) and the
    // sorted user boxes of the fetch page and the offer list page.
    void addAccountToChoosers(const QString& userName);
    void removeAccountFromChoosers(const QString& userName);
    // An account the add dialog added: into the choosers, and chosen on the fetch and offer list
    // pages when it is the only one.
    void accountAdded(const QString& userName);

    void openAboutBox();
    void openAddUserDialog();
    // Shows the window in its normal state, on top.
    void showFromTray();

Q_SIGNALS:
    // The start-up has run to its end (ready) or ended the program (not ready).
    void startupFinished(bool ready);
    // The program is to end with exitCode.
    void ended(int exitCode);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setUpTray();
    void connectPort();
    // Takes the database for this program alone; false (shown) when another program holds it.
    bool takeDatabase();
    void finishStartup(VemtoCore::StartupOutcome outcome);
    void showAccountsAfterStartup();
    // While the start-up loads, what would change accounts, offers or options waits.
    void setStartupLocked(bool locked);
    // A stored account the start-up has loaded: into the choosers; the first shows the offer list.
    void showLoadedAccount(const QString& userName);
    void shutDown(int exitCode);
    void onTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void setRunLocked(bool locked);
    void showNotice(const QString& text);
    void showTrayMessage(const QString& text, QSystemTrayIcon::MessageIcon icon);
    void onHistoryChanged();
    void onRunFinished();
    // Once a second: the status line when something changed (or a while has passed), the run
    // history page when it shows today, and notices kept back from the tray.
    void onStatusTick();
    void showNetworkWait(const QString& userName, bool waiting);

    std::unique_ptr<Ui::CVemtoDlg> ui_;
    QtUiPort port_;
    VemtoCore core_;
    CDlgGetInfo* getInfo_ = nullptr;
    CDlgTimeSetting* timeSetting_ = nullptr;
    CSETTING* setting_ = nullptr;
    RunHistoryPage* runHistory_ = nullptr;
    QTimer* statusTimer_ = nullptr;
    NoticeThrottle trayNotices_;
    std::optional<DayStatus> dayStatus_; // as last read
    bool runLocked_ = false;
    bool statusChanged_ = true;
    bool historyChanged_ = true;
    int ticksSinceStatus_ = 0;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    std::function<bool()> trayAvailable_;
    std::jthread loader_;
    bool ended_ = false;
};

// The window's caption: "Vemto维莫排名助手 V5.1.1，网址：" and the support site.
QString MainWindowCaption();

} // namespace vemto
