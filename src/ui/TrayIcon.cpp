#include "ui/TrayIcon.h"

#include "ui/ApplicationIcon.h"

#include <QMenu>
#include <QTimer>
#include <QWidget>

namespace vemto {

namespace {

const QString kTitle = QStringLiteral("维莫助手Vemto");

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
    show->setObjectName(QStringLiteral("showAction"));
    // The desktop may have no window menu to extend: the About box is offered here instead.
    QAction* about = menu->addAction(QStringLiteral("关于 Vemto(&A)..."));
    about->setObjectName(QStringLiteral("aboutAction"));
    connect(about, &QAction::triggered, this, &TrayIcon::aboutRequested);
    // Whether an item was chosen or not, the window comes back once the menu closes.
    connect(menu, &QMenu::aboutToHide, this,
            [this] { QTimer::singleShot(0, this, [this] { Q_EMIT showWindowRequested(); }); });
    return menu;
}

void TrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason) {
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
    if (icon_->isVisible()) {
        icon_->showMessage(kTitle, text, icon);
    }
}

} // namespace vemto
