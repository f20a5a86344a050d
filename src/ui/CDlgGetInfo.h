#pragma once

#include "ui/DownloadSeries.h"
#include "ui/PageContext.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace Ui {
class CDlgGetInfo;
}

namespace vemto {

// "获取信息": downloads all valid offers of one account into the store (on a background
// thread, with the pages read so far and a 取消), or of every account one after another
// ("全部用户"), or clears an account's offers. The rest of the window stays usable meanwhile: the
// book takes each download's offers in one change.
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
    // "取消": the download stops, the stored offers stay; a "全部用户" series starts no further one.
    void cancelFetch();
    // What the page says of the download: its pages, its end.
    QString downloadStatus() const;

private:
    void connectPort();
    void onProgressRange(int published);
    void onProgressStep();
    void onPageRead(int page, qulonglong offersRead);
    void onDownloadFinished(int outcome);
    // Starts the download of one account; false when the core started none.
    bool startAccountDownload(const QString& userName);
    void startSeries();
    // The next account of the series, or its summary once none is left.
    void continueSeries();
    // What the page says while an account is read: in a series, the account's name comes first.
    void showProgress(const QString& text);
    bool allAccountsChosen() const;
    int leadingEntries() const;
    QStringList listedAccounts() const;
    // A loaded account is listed; an added one is also chosen when it is the only one.
    void listAccount(const QString& userName);
    void addAccount(const QString& userName);
    void removeAccount(const QString& userName);
    void updateButtons();

    PageContext context_;
    std::unique_ptr<Ui::CDlgGetInfo> ui_;
    std::optional<QString> downloading_; // the account being downloaded
    std::set<std::string> gidsBefore_;   // its offers when the download began: what is new, what went
    int published_ = 0;                  // the published count of the account being downloaded
    DownloadSeries series_;
    bool runLocked_ = false;
};

} // namespace vemto
