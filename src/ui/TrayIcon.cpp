/*
 * Puts the program's icon into the system tray and turns clicks and menu choices into signals for
 * the window. It decides nothing about runs itself: setRunLocked and setPowerOffPending tell it
 * which menu items to offer. Texts take two ways to the screen: notices pass through the throttle
 * notices_, information goes straight on, and both end in showMessage.
 */
#include "ui/TrayIcon.h"

#include "ui/ApplicationIcon.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QWidget>

namespace vemto {

namespace {

// The icon's tip keeps its own spelling; notices carry the name as the menus and installers write it.
const QString kTitle = QStringLiteral("维莫助手Vemto");
const QString kNoticeTitle = QStringLiteral("维莫助手 Vemto");

} // namespace

TrayIcon::TrayIcon(QWidget& window) : QObject(&window), icon_(new QSystemTrayIcon(ApplicationIcon(), this)) {
    icon_->setObjectName(QStringLiteral("trayIcon"));
    icon_->setToolTip(kTitle);
    icon_->setContextMenu(makeMenu(window));
    connect(icon_, &QSystemTrayIcon::activated, this, &TrayIcon::onActivated);
}

QMenu* TrayIcon::makeMenu(QWidget& window) {
    auto* menu = new QMenu(&window);
    menu->setObjectName(QStringLiteral("trayMenu"));
    QAction* show = menu->addAction(QStringLiteral("显示程序"));
    // Has no triggered connection of its own, because closing the menu already brings the window
    // back.
    show->setObjectName(QStringLiteral("showAction"));
    // The day's run from the tray, as the offer list's buttons do it.
    runAction_ = menu->addAction(QStringLiteral("执行"));
    runAction_->setObjectName(QStringLiteral("runAction"));
    connect(runAction_, &QAction::triggered, this, &TrayIcon::runRequested);
    stopAction_ = menu->addAction(QStringLiteral("停止"));
    stopAction_->setObjectName(QStringLiteral("stopAction"));
    // Matches setRunLocked(false): the menu starts out with no run going.
    stopAction_->setEnabled(false);
    connect(stopAction_, &QAction::triggered, this, &TrayIcon::stopRequested);
    cancelPowerOffAction_ = menu->addAction(QStringLiteral("取消关机"));
    cancelPowerOffAction_->setObjectName(QStringLiteral("cancelPowerOffAction"));
    cancelPowerOffAction_->setVisible(false);
    connect(cancelPowerOffAction_, &QAction::triggered, this, &TrayIcon::cancelPowerOffRequested);
    // The desktop may have no window menu to extend: the About box is offered here instead.
    QAction* about = menu->addAction(QStringLiteral("关于 Vemto(&A)..."));
    about->setObjectName(QStringLiteral("aboutAction"));
    connect(about, &QAction::triggered, this, &TrayIcon::aboutRequested);
    QAction* quit = menu->addAction(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("quitAction"));
    connect(quit, &QAction::triggered, this, &TrayIcon::quitRequested);
    // Whether an item was chosen or not, the window comes back once the menu closes.
    connect(menu, &QMenu::aboutToHide, this,
            [this] { QTimer::singleShot(0, this, [this] { Q_EMIT showWindowRequested(); }); });
    return menu;
}

void TrayIcon::setRunLocked(bool locked) {
    runAction_->setEnabled(!locked);
    stopAction_->setEnabled(locked);
}

void TrayIcon::setPowerOffPending(bool pending) {
    cancelPowerOffAction_->setVisible(pending);
}

void TrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason) {
    // Other reasons, such as a double click or the request for the context menu, are ignored here.
    if (reason == QSystemTrayIcon::Trigger) {
        Q_EMIT showWindowRequested();
    }
}

void TrayIcon::show() {
    icon_->show();
}

void TrayIcon::hide() {
    icon_->hide();
}

void TrayIcon::setToolTip(const QString& text) {
    icon_->setToolTip(text);
}

void TrayIcon::showNotice(const QString& text) {
    // add gives back a text when something may be shown now; otherwise nothing is displayed and
    // showDueNotices has to bring it later. The steady clock keeps the waiting time right when the
    // system time is changed.
    if (const auto now = notices_.add(text.toStdString(), std::chrono::steady_clock::now())) {
        showMessage(QString::fromStdString(*now), QSystemTrayIcon::Warning);
    }
}

void TrayIcon::showDueNotices() {
    if (const auto kept = notices_.due(std::chrono::steady_clock::now())) {
        showMessage(QString::fromStdString(*kept), QSystemTrayIcon::Warning);
    }
}

void TrayIcon::showInformation(const QString& text) {
    showMessage(text, QSystemTrayIcon::Information);
}

void TrayIcon::showMessage(const QString& text, QSystemTrayIcon::MessageIcon icon) {
    // While the icon is hidden the text is dropped, not queued, and this includes a notice the
    // throttle has just released.
    if (icon_->isVisible()) {
        icon_->showMessage(kNoticeTitle, text, icon);
    }
}

} // namespace vemto
