#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgSimpleSet;
}

namespace vemto {

class CDlgTimeSetting;
class VemtoCore;

// "简单设置": the selected rows of the offer list get planned times from a start time at a
// fixed interval.
class CDlgSimpleSet : public QDialog {
    Q_OBJECT
public:
    // offerList is the page whose selected rows are planned.
    CDlgSimpleSet(VemtoCore& core, CDlgTimeSetting& offerList);
    ~CDlgSimpleSet() override;

    // "确定".
    void apply();

private:
    VemtoCore& core_;
    CDlgTimeSetting& offerList_;
    std::unique_ptr<Ui::CDlgSimpleSet> ui_;
};

} // namespace vemto
