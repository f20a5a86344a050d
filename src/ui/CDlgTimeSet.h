#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class CDlgTimeSet;
}

namespace vemto {

class CDlgMSSet;
class CDlgTimeSetting;
class VemtoCore;

// "时间段设置": the daily time windows (added and deleted at once in the store) and the choice
// between an even spread and the publish rules; "完成" plans the offers of the list.
class CDlgTimeSet : public QDialog {
    Q_OBJECT
public:
    // offerList is the page whose rows the plan places.
    CDlgTimeSet(VemtoCore& core, CDlgTimeSetting& offerList);
    ~CDlgTimeSet() override;

    // The windows as the list shows them, and the list rebuilt from windows.
    std::vector<std::string> windowItems() const;
    void showWindowItems(const std::vector<std::string>& items);

    void openAddTime();
    void deleteSelectedWindow();
    void openRulesDialog();
    // "完成".
    void finish();

private:
    VemtoCore& core_;
    CDlgTimeSetting& offerList_;
    std::unique_ptr<Ui::CDlgTimeSet> ui_;
    CDlgMSSet* rulesDialog_; // lives as long as this dialog: the rules mode reads its working texts
};

} // namespace vemto
