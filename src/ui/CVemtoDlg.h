#pragma once

#include "app/VemtoCore.h"
#include "ui/BackgroundCall.h"
#include "ui/QtUiPort.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace Ui {
class CVemtoDlg;
}

namespace vemto {

class CDlgGetInfo;
class CDlgTimeSetting;
class CSETTING;
class RunHistoryPage;
class TrayIcon;

// The main window: the tab sheet with its four pages, the day's status line, the tray icon, the
// start-up and the exit.
// It owns the core (accounts, store, run, daily reset) and the port its pages talk through, for
// the whole life of the program.
class CVemtoDlg : public QWidget {
    Q_OBJECT
public:
    CVemtoDlg(Platform platform, VemtoCore::Files files, QWidget* parent = nullptr);
    ~CVemtoDlg() override;

    // Shows the window and the tray icon and starts the start-up: the database is taken for this
    // program alone (another Vemto using it ends this one), the stored accounts are loaded on a
    // background thread without signing anyone in (each run signs its accounts in; the window
    // shows a wait for the network as a status), then the background work starts.
    // startupFinished tells the end.
    void start();
    // The session ends (log-out, termination): shuts down without asking, then ended(0). A modal
    // box that the window's own thread waits for is closed first, and the shut-down follows
    // once the code that asked for it has gone on.
    void endSession();
    bool hasEnded() const { return ended_; }

    VemtoCore& core() { return core_; }
    QtUiPort& uiPort() { return port_; }

    // Whether the desktop has a system tray; minimising hides the window only where it has.
    void setTrayAvailability(std::function<bool()> available);

Q_SIGNALS:
    // The start-up has run to its end (ready) or ended the program (not ready).
    void startupFinished(bool ready);
    // The program is to end with exitCode.
    void ended(int exitCode);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Every click and key of the person, anywhere in the program's windows: a run that ends
    // soon after leaves the computer on.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void addPages();
    void connectTray();
    void connectPort();
    // Takes the database for this program alone; false (shown) when another program holds it.
    bool takeDatabase();
    void finishStartup(VemtoCore::StartupOutcome outcome);
    // The first loaded account's offers are listed, and it is chosen on the download page.
    void showFirstAccount();
    // While the start-up loads, what would change accounts, offers or options waits.
    void setStartupLocked(bool locked);
    // A stored account the start-up has loaded (the pages list it themselves): the first one
    // shows the offer list.
    void showLoadedAccount();
    void shutDown(int exitCode);
    void setRunLocked(bool locked);
    void showNotice(const QString& text);
    void onHistoryChanged();
    void onRunFinished();
    // The power-off after the run counts down: "N 秒后关机" with 取消, in the window and the tray.
    void showPowerOffCountdown(int secondsLeft);
    void endPowerOffCountdown();
    void cancelPowerOff();
    // Reads where the day stands and shows it in the status line and the tray's tooltip.
    void refreshDayStatus();
    // Once a second: the status line when something changed (or a while has passed), the run
    // history page when it shows today, and notices kept back from the tray.
    void onStatusTick();
    // The next repost the line names is due: the line moves on to the one after.
    bool nextRepostPassed() const;
    void showNetworkWait(const QString& userName, bool waiting);
    void openAboutBox();
    void openAddUserDialog();
    void openChangePasswordDialog(const QString& userName);
    // Shows the window in its normal state, on top.
    void showFromTray();

    std::unique_ptr<Ui::CVemtoDlg> ui_;
    QtUiPort port_;
    VemtoCore core_;
    CDlgGetInfo* getInfo_ = nullptr;
    CDlgTimeSetting* timeSetting_ = nullptr;
    CSETTING* setting_ = nullptr;
    RunHistoryPage* runHistory_ = nullptr;
    TrayIcon* tray_ = nullptr;
    QTimer* statusTimer_ = nullptr;
    std::optional<DayStatus> dayStatus_; // as last read
    bool runLocked_ = false;
    bool statusChanged_ = true;
    bool historyChanged_ = true;
    bool anyAccountShown_ = false;
    int ticksSinceStatus_ = 0;
    std::function<bool()> trayAvailable_;
    BackgroundCall loader_;
    bool ended_ = false;
};

// The question before the window closes: it says that reposts stop, and ends in "？".
QString ExitQuestion();
// The window's caption: "Vemto维莫排名助手 V5.1.1，网址：" and the support site.
QString MainWindowCaption();

} // namespace vemto
