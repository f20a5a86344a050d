#pragma once

#include "schedule/PublishRuleEditor.h"

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgMSSet;
}

namespace vemto {

class VemtoCore;

// "设置发布时间规则": the minute and second rules. Its working texts live as long as the
// time-window dialog that owns it; the rules mode of the planning reads them.
class CDlgMSSet : public QDialog {
    Q_OBJECT
public:
    CDlgMSSet(VemtoCore& core, QWidget* owner);
    ~CDlgMSSet() override;

    const PublishRuleEditor& editor() const { return editor_; }

    // Shows the dialog with the program's current rules.
    void showWithCurrentRules();
    // "确定": checks, normalises and stores both rules.
    void confirm();

protected:
    // Enter, like Escape, closes the dialog without saving.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // "每小时 N 个时刻" for what is typed now, or what is wrong with it.
    void showPreview();

    VemtoCore& core_;
    std::unique_ptr<Ui::CDlgMSSet> ui_;
    PublishRuleEditor editor_;
};

} // namespace vemto
