#pragma once

#include <QDialog>
#include <memory>

class QTimeEdit;

namespace Ui {
class CDlgAddTime;
}

namespace vemto {

class CDlgTimeSet;

// "时间设置": one new time window, checked against the windows of its owner's list, then
// joined with touching neighbours and stored.
class CDlgAddTime : public QDialog {
    Q_OBJECT
public:
    explicit CDlgAddTime(CDlgTimeSet& owner);
    ~CDlgAddTime() override;

    QTimeEdit& startTimeEdit();
    QTimeEdit& endTimeEdit();

    // "确定".
    void addWindow();

private:
    CDlgTimeSet& owner_;
    std::unique_ptr<Ui::CDlgAddTime> ui_;
};

} // namespace vemto
