#pragma once

#include "ui/NoticeThrottle.h"

#include <QObject>
#include <QSystemTrayIcon>

class QAction;
class QMenu;
class QWidget;

namespace vemto {

// The program's icon in the system tray: its tooltip, its menu ("显示程序", "执行", "停止",
// "取消关机" while the power-off counts down, "关于 Vemto", "退出") and the
// messages of background work, at most one a minute (the rest summed up in the next).
class TrayIcon : public QObject {
    Q_OBJECT
public:
    // The menu belongs to window.
    explicit TrayIcon(QWidget& window);

    void show();
    void hide();
    void setToolTip(const QString& text);
    // A notice of background work: shown now, or kept and summed up once the minute is over.
    void showNotice(const QString& text);
    // The kept notices, once their minute is over (the window asks once a second).
    void showDueNotices();
    // A message that is never held back (the summary at the end of a run).
    void showInformation(const QString& text);
    // "执行" while no run goes, "停止" while one does.
    void setRunLocked(bool locked);
    // "取消关机" is offered while pending.
    void setPowerOffPending(bool pending);

Q_SIGNALS:
    // A click on the icon, or its menu closed (whatever was chosen): the window comes back.
    void showWindowRequested();
    void aboutRequested();
    void runRequested();
    void stopRequested();
    void cancelPowerOffRequested();
    void quitRequested();

private:
    QMenu* makeMenu(QWidget& window);
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    void showMessage(const QString& text, QSystemTrayIcon::MessageIcon icon);

    QSystemTrayIcon* icon_;
    QAction* runAction_ = nullptr;
    QAction* stopAction_ = nullptr;
    QAction* cancelPowerOffAction_ = nullptr;
    NoticeThrottle notices_;
};

} // namespace vemto
