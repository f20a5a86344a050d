/*
 * Edits the daily time windows and starts a plan from them. The list widget is the working copy: a
 * row shows a readable text and carries the stored text under kStoredItemRole, so edits and
 * planning read the stored form back. A deletion is written to the store at once, while finishing
 * gathers the windows, the mode, the scope flags and the rules editor's working texts into one
 * ScheduleRequest for the core. A StoreError during planning leaves the dialog open for another
 * try.
 */
#include "ui/CDlgTimeSet.h"

#include "app/VemtoCore.h"
#include "schedule/TimeWindow.h"
#include "schedule/TimeWindowItems.h"
#include "ui/ApplicationIcon.h"
#include "ui/CDlgAddTime.h"
#include "ui/CDlgMSSet.h"
#include "ui/CDlgTimeSetting.h"
#include "ui/MessageBoxService.h"
#include "ui_CDlgTimeSet.h"

namespace vemto {

namespace {
// The item as stored ("08:00:00---20:00:00"); the list shows it readably.
constexpr int kStoredItemRole = Qt::UserRole;
constexpr const char* kNoTimeWindowMessage = "请先添加至少一个时间段（例如 08:00:00 至 20:00:00），再按完成";
} // namespace

CDlgTimeSet::CDlgTimeSet(VemtoCore& core, CDlgTimeSetting& offerList)
    : QDialog(offerList.window()), core_(core), offerList_(offerList),
      ui_(std::make_unique<Ui::CDlgTimeSet>()), rulesDialog_(nullptr) {
    ui_->setupUi(this);
    setWindowIcon(ApplicationIcon());
    // Created once with this dialog as its owner, so finish() can read its editor even when the
    // rules were never opened.
    rulesDialog_ = new CDlgMSSet(core_, this);
    showWindowItems(TimeWindowPieces(core_.timeWindowText()));
    connect(ui_->addWindowButton, &QPushButton::clicked, this, &CDlgTimeSet::openAddTime);
    connect(ui_->deleteWindowButton, &QPushButton::clicked, this, &CDlgTimeSet::deleteSelectedWindow);
    connect(ui_->rulesRadio, &QRadioButton::clicked, this, &CDlgTimeSet::openRulesDialog);
    connect(ui_->okButton, &QPushButton::clicked, this, &CDlgTimeSet::finish);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgTimeSet::~CDlgTimeSet() = default;

std::vector<std::string> CDlgTimeSet::windowItems() const {
    std::vector<std::string> items;
    for (int i = 0; i < ui_->windowList->count(); ++i) {
        // Takes the stored text, not the label: ShownWindowItem's form is for display and is never
        // parsed back.
        items.push_back(ui_->windowList->item(i)->data(kStoredItemRole).toString().toStdString());
    }
    return items;
}

void CDlgTimeSet::showWindowItems(const std::vector<std::string>& items) {
    ui_->windowList->clear();
    for (const std::string& item : items) {
        // An item built with the list as its parent appends itself, so the rows keep the order of
        // items and no addItem call is needed.
        auto* row = new QListWidgetItem(QString::fromStdString(ShownWindowItem(item)), ui_->windowList);
        row->setData(kStoredItemRole, QString::fromStdString(item));
    }
}

void CDlgTimeSet::openAddTime() {
    auto* dialog = new CDlgAddTime(core_, *this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void CDlgTimeSet::deleteSelectedWindow() {
    const int selected = ui_->windowList->currentRow();
    // Qt can keep a current row that is no longer selected. Both are checked, so a window is
    // deleted only while its row is highlighted.
    if (selected < 0 || !ui_->windowList->item(selected)->isSelected()) {
        return;
    }
    if (ui_->windowList->count() == 1) {
        // Without a window nothing can be planned: the last one is kept until another is added.
        MessageBoxService::showMessage(
            this, QStringLiteral("至少要保留一个时间段：请先添加新的时间段，再删除这一个"));
        return;
    }
    std::vector<std::string> items = windowItems();
    std::string text = core_.timeWindowText();
    // DeleteTimeWindow gets the row list and the stored text together: items then redraws the
    // list, text goes to the store.
    DeleteTimeWindow(items, static_cast<std::size_t>(selected), text);
    showWindowItems(items);
    try {
        core_.saveTimeWindowText(text);
    } catch (const StoreError& error) {
        MessageBoxService::showMessage(this, QString::fromUtf8(error.what()));
    }
}

void CDlgTimeSet::openRulesDialog() {
    rulesDialog_->showWithCurrentRules();
}

void CDlgTimeSet::finish() {
    // Without a store there is nothing to plan against, so the dialog just closes.
    if (!core_.hasStore()) {
        accept();
        return;
    }
    if (windowItems().empty()) {
        MessageBoxService::showMessage(this, QString::fromUtf8(kNoTimeWindowMessage));
        return;
    }
    ScheduleRequest request;
    request.windowText = TimeWindowText(windowItems());
    request.mode = ui_->rulesRadio->isChecked() ? PlanMode::Rules : PlanMode::Even;
    // onlySelected was fixed when the page opened this dialog; byCategory is read from its check
    // box now. The scope below must use the same onlySelected value as the request.
    request.onlySelected = offerList_.onlySelectedValue();
    request.byCategory = offerList_.byCategoryChecked();
    request.rules = rulesDialog_->editor().working();
    try {
        // An empty plan is no error: the dialog still closes, only the focus does not move to the
        // offer list.
        if (!core_.plan(request, offerList_.offersInScope(request.onlySelected)).empty()) {
            offerList_.focusOfferList();
        }
    } catch (const StoreError& error) {
        // Nothing of the plan was written; the dialog stays open.
        MessageBoxService::showMessage(this, QString::fromUtf8(error.what()));
        return;
    }
    accept();
}

} // namespace vemto
