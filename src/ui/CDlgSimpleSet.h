#pragma once

#include <QDialog>
#include <memory>

class QLineEdit;
class QTimeEdit;

namespace Ui {
class CDlgSimpleSet;
}

namespace vemto {

class CVemtoDlg;

// "简单设置": the selected rows of the offer list get planned times from a start time at a
// fixed interval.
class CDlgSimpleSet : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSimpleSet(CVemtoDlg& main);
    ~CDlgSimpleSet() override;

    QTimeEdit& startTimeEdit();
    QLineEdit& intervalEdit();

    // "确定".
    void apply();

private:
    CVemtoDlg& main_;
    std::unique_ptr<Ui::CDlgSimpleSet> ui_;
    int interval_ = 60; // the last interval taken from the edit
};

} // namespace vemto
