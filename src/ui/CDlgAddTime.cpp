/*
 * Adds one time window to the list of the owning dialog: the typed start and end go through
 * AddTimeWindow, and a refusal is shown while the dialog stays open. An accepted window reaches
 * the owner's list first and the store second, and the dialog is accepted only when both are done.
 */
#include "ui/CDlgAddTime.h"

#include "app/VemtoCore.h"
#include "schedule/TimeWindow.h"
#include "schedule/TimeWindowItems.h"
#include "ui/ApplicationIcon.h"
#include "ui/CDlgTimeSet.h"
#include "ui/MessageBoxService.h"
#include "ui_CDlgAddTime.h"

namespace vemto {

CDlgAddTime::CDlgAddTime(VemtoCore& core, CDlgTimeSet& owner)
    : QDialog(&owner), core_(core), owner_(owner), ui_(std::make_unique<Ui::CDlgAddTime>()) {
    ui_->setupUi(this);
    setWindowIcon(ApplicationIcon());
    connect(ui_->okButton, &QPushButton::clicked, this, &CDlgAddTime::addWindow);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgAddTime::~CDlgAddTime() = default;

void CDlgAddTime::addWindow() {
    // A working copy: on a refusal the owner's list is left as it was.
    std::vector<std::string> items = owner_.windowItems();
    if (const auto refusal = AddTimeWindow(items, ui_->startTimeEdit->text().toStdString(),
                                           ui_->endTimeEdit->text().toStdString())) {
        MessageBoxService::showMessage(this, QString::fromStdString(*refusal));
        return;
    }
    owner_.showWindowItems(items);
    // The text covers the whole list, not only the new window.
    const std::string text = TimeWindowText(items);
    try {
        core_.saveTimeWindowText(text);
    } catch (const StoreError& error) {
        // The list and the program's windows keep the new window; the dialog stays open.
        MessageBoxService::showMessage(this, QString::fromUtf8(error.what()));
        return;
    }
    accept();
}

} // namespace vemto
