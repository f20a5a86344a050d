#pragma once

#include "ui/PageContext.h"

#include <QWidget>
#include <memory>
#include <optional>

namespace Ui {
class CDlgGetInfo;
}

namespace vemto {

// "获取信息": downloads all valid offers of one account into the store (on a background
// thread, with progress), or clears an account's offers.
class CDlgGetInfo : public QWidget {
    Q_OBJECT
public:
    explicit CDlgGetInfo(PageContext context, QWidget* parent = nullptr);
    ~CDlgGetInfo() override;

    // Chooses userName in the account chooser (the only account, at start-up).
    void chooseAccount(const QString& userName);
    // "获取商品信息" and "更新商品信息".
    void StartFetch();
    // "清空本地信息".
    void ClearAccountOffers();
    // A repost run locks the three buttons while it goes.
    void setRunLocked(bool locked);

Q_SIGNALS:
    // A download has started (true) or ended (false).
    void downloadGoingChanged(bool going);

private:
    void connectPort();
    void onProgressRange(int published);
    void onProgressStep();
    void onDownloadFinished(int outcome);
    // A loaded account is listed; an added one is also chosen when it is the only one.
    void listAccount(const QString& userName);
    void addAccount(const QString& userName);
    void removeAccount(const QString& userName);
    void updateButtons();

    PageContext context_;
    std::unique_ptr<Ui::CDlgGetInfo> ui_;
    std::optional<QString> downloading_; // the account being downloaded
    bool runLocked_ = false;
};

} // namespace vemto
