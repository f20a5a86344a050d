#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgAddTime;
}

namespace vemto {

class CDlgTimeSet;
class VemtoCore;

// "时间设置": one new time window, checked against the windows of its owner's list, then
// joined with touching neighbours and stored.
class CDlgAddTime : public QDialog {
    Q_OBJECT
public:
    CDlgAddTime(VemtoCore& core, CDlgTimeSet& owner);
    ~CDlgAddTime() override;

    // "确定".
    void addWindow();

private:
    VemtoCore& core_;
    CDlgTimeSet& owner_;
    std::unique_ptr<Ui::CDlgAddTime> ui_;
};

} // namespace vemto
