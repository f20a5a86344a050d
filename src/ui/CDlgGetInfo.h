#pragma once

#include <QWidget>
#include <cstddef>
#include <memory>
#include <optional>

class QComboBox;
class QProgressBar;

namespace Ui {
class CDlgGetInfo;
}

namespace vemto {

class CVemtoDlg;

// "获取信息": downloads all valid offers of one account into the store (on a background
// thread, with progress), or clears an account's offers.
class CDlgGetInfo : public QWidget {
    Q_OBJECT
public:
    explicit CDlgGetInfo(CVemtoDlg& main, QWidget* parent = nullptr);
    ~CDlgGetInfo() override;

    QComboBox& userCombo();
    QProgressBar& progressBar();

    // "获取商品信息" and "更新商品信息".
    void StartFetch();
    // "清空本地信息".
    void ClearAccountOffers();
    // A repost run locks the three buttons while it goes.
    void setRunLocked(bool locked);
    bool downloading() const { return downloading_; }

private:
    void onProgressRange(int published);
    void onProgressStep();
    void onDownloadFinished(int outcome);
    void completeDownload(std::size_t position);
    void updateButtons();

    CVemtoDlg& main_;
    std::unique_ptr<Ui::CDlgGetInfo> ui_;
    std::optional<std::size_t> position_; // the account being downloaded
    int published_ = 0;
    bool downloading_ = false;
    bool runLocked_ = false;
};

} // namespace vemto
